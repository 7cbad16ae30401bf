/*
 * Copies the tube settings into the filter's material whenever Prepare is called, and registers
 * them for scene data. An empty curShader makes the filter pass the picture through.
 */
#include "core/effects/CRT.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"

// A new size needs an entry here as well as in the enum, or scene data cannot name it.
NH_REGISTER_ENUM(CRTScanLinesSizes, {"S32", CRTScanLinesSizes::S32}, {"S64", CRTScanLinesSizes::S64},
                 {"S128", CRTScanLinesSizes::S128}, {"S256", CRTScanLinesSizes::S256},
                 {"S512", CRTScanLinesSizes::S512}, {"S1024", CRTScanLinesSizes::S1024});

NH_REGISTER(CRT, "CRT")
    .Base<nh::CameraFilter>()
    .Field("curShader", &CRT::curShader)
    .Field("Distortion", &CRT::Distortion)
    .Field("Gamma", &CRT::Gamma)
    .Field("YExtra", &CRT::YExtra)
    .Field("CurvatureSet1", &CRT::CurvatureSet1)
    .Field("CurvatureSet2", &CRT::CurvatureSet2)
    .Field("DotWeight", &CRT::DotWeight)
    .Field("scanSize", &CRT::scanSize)
    .Field("rgb1", &CRT::rgb1)
    .Field("rgb2", &CRT::rgb2)
    .Field("LumaSharpen", &CRT::LumaSharpen);

void CRT::Prepare(nh::Material& material, int, int) {
    material.SetFloat("_Distortion", Distortion);
    material.SetFloat("_Gamma", Gamma);
    material.SetFloat("_YExtra", YExtra);
    material.SetFloat("_curvatureSet1", CurvatureSet1);
    material.SetFloat("_curvatureSet2", CurvatureSet2);
    material.SetFloat("_dotWeight", DotWeight);
    material.SetFloat("_LumaSharpen", LumaSharpen);
    // The enumerators carry their own sizes, so the cast yields the number itself: S512 becomes
    // 512 on both axes.
    const auto size = static_cast<float>(scanSize);
    material.SetVector("_TextureSize", {size, size, 0, 0});
    // The shader takes each tint as three separate floats; alpha is not sent.
    material.SetFloat("_rgb1R", rgb1.r);
    material.SetFloat("_rgb1G", rgb1.g);
    material.SetFloat("_rgb1B", rgb1.b);
    material.SetFloat("_rgb2R", rgb2.r);
    material.SetFloat("_rgb2G", rgb2.g);
    material.SetFloat("_rgb2B", rgb2.b);
}
