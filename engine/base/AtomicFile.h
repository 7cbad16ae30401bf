#pragma once

#include <string>
#include <string_view>

namespace nh {

// Writing files that another process, a crash or a planted link cannot spoil.

// Creates `path` and writes `bytes` into it. The file must not exist yet: anything already there,
// a symbolic link included, makes this fail without touching it (no link is ever followed). With
// `flush`, the bytes are on the device before it returns. False with `error` on any failure; a
// file this call created is removed again.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool flush, std::string& error);

// A name beside `path`, in the same folder, that no other writer picks: "<path>.tmp-<16 random hex
// digits>". Random rather than counted, so that nobody can plant something at it beforehand.
std::string TemporaryNameFor(const std::string& path);

// Replaces `path` with `bytes` as one step: a fresh temporary file written with WriteNewFile, then
// renamed over `path`. Readers and a crash see the old file or the new one, never a part; two
// writers never share a temporary file. With `flush`, the data and the rename are made durable.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool flush, std::string& error);

} // namespace nh
