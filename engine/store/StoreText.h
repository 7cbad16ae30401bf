#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace nh::store_text {

// Private to the store's sources: JSON text written straight into a buffer, which is what keeps a
// save of thousands of keys within a frame or two.

// A growing run of bytes that keeps its room when cleared; unlike a string it has no per-append
// bookkeeping beyond one bounds check.
class TextBuffer {
public:
    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Room for `count` more bytes at the returned address; Commit says how far they were written.
    char* Room(size_t count) {
        if (size_ + count > capacity_) Grow(size_ + count);
        return data_.get() + size_;
    }
    void Commit(const char* end) { size_ = size_t(end - data_.get()); }
    void Append(std::string_view bytes) {
        if (bytes.empty()) return;
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void Push(char c) {
        *Room(1) = c;
        ++size_;
    }
    void Reserve(size_t count) {
        if (count > capacity_) Grow(count);
    }

private:
    void Grow(size_t needed);
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// `value` quoted and escaped. Bytes that are not valid UTF-8 become U+FFFD: the text is saved with
// replacement characters rather than the whole save failing.
void AppendString(TextBuffer& out, std::string_view value);
// The shortest text that reads back as the same number, with a decimal point or exponent so it
// reads back as a number with a fraction. Finite values only.
void AppendFloat(TextBuffer& out, float value);
void AppendDouble(TextBuffer& out, double value);
void AppendInt(TextBuffer& out, int64_t value);

} // namespace nh::store_text
