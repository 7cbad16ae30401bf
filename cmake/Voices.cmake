# The dialogue's voices are spoken at build time by espeak-ng from the localized line texts, into
# <build>/generated-assets, which the game searches after assets/ and installs beside them.
find_program(NH_ESPEAK espeak-ng)
set(NH_GENERATED_ASSETS "${PROJECT_BINARY_DIR}/generated-assets")
set(nh_voice_manifest "${PROJECT_SOURCE_DIR}/assets/dialogue/voices.json")
set(nh_voice_stamp "${NH_GENERATED_ASSETS}/audio/voice/voices.stamp")
file(READ "${nh_voice_manifest}" nh_voice_manifest_text)
string(JSON nh_voice_dialogs GET "${nh_voice_manifest_text}" dialogs)
string(JSON nh_voice_dialog_count LENGTH "${nh_voice_dialogs}")
set(nh_voice_dialog_files "")
math(EXPR nh_voice_last_dialog "${nh_voice_dialog_count} - 1")
foreach(nh_voice_index RANGE ${nh_voice_last_dialog})
  string(JSON nh_voice_dialog GET "${nh_voice_dialogs}" ${nh_voice_index})
  list(APPEND nh_voice_dialog_files "${PROJECT_SOURCE_DIR}/assets/${nh_voice_dialog}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${nh_voice_manifest}")
if(NH_ESPEAK)
  add_custom_command(
    OUTPUT "${nh_voice_stamp}"
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${nh_voice_manifest} -DASSETS=${PROJECT_SOURCE_DIR}/assets
            -DOUT=${NH_GENERATED_ASSETS} -DESPEAK=${NH_ESPEAK} -DSTAMP=${nh_voice_stamp}
            -P ${PROJECT_SOURCE_DIR}/tools/voices/GenerateVoices.cmake
    DEPENDS "${nh_voice_manifest}" ${nh_voice_dialog_files}
            "${PROJECT_SOURCE_DIR}/tools/voices/GenerateVoices.cmake"
    COMMENT "Speaking the dialogue's voices with espeak-ng"
    VERBATIM)
  add_custom_target(nh_voices ALL DEPENDS "${nh_voice_stamp}")
else()
  message(WARNING "espeak-ng not found (scripts/setup installs it): the dialogue plays without voices")
  add_custom_target(nh_voices)
endif()
