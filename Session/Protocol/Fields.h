#pragma once
#include "Session/Protocol/Wire.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace zuv::session {

// A message or record declares its fields once, in order and with their limits:
//
//     template <typename IO, typename Self>
//     static void Fields(IO& io, Self& m) { io.U32(m.player); io.Text(m.name, MAX_NAME_BYTES); ... }
//
// FieldWriter runs the declaration over a const value to encode it; FieldReader runs it over a
// value to fill it in, failing the reader on any field over its limit (Check adds a rule that
// spans fields). The same declaration thus drives both ends.

class FieldWriter {
public:
    explicit FieldWriter(WireWriter& w) : w(w) {}

    void U8(std::uint8_t v) { w.U8(v); }
    void U16(std::uint16_t v) { w.U16(v); }
    void U32(std::uint32_t v) { w.U32(v); }
    void I32(std::int32_t v) { w.I32(v); }
    void Bool(bool v) { w.U8(v ? 1 : 0); }
    // An enum in one byte, its value between `min` and `max`.
    template <typename E>
    void Enum(E v, E, E) {
        w.U8(static_cast<std::uint8_t>(v));
    }
    // A u16 byte count, then the bytes.
    void Text(const std::string& s, std::size_t) { w.String(s); }
    void Blob(const std::vector<std::uint8_t>& bytes, std::size_t) {
        w.U16(static_cast<std::uint16_t>(bytes.size()));
        w.Bytes(bytes);
    }
    // A record declared with its own Fields.
    template <typename T>
    void Record(const T& t) {
        T::Fields(*this, t);
    }
    // A u16 count, then each record (each at least `minBytes` on the wire).
    template <typename T>
    void Records(const std::vector<T>& v, std::size_t, std::size_t) {
        w.U16(static_cast<std::uint16_t>(v.size()));
        for (const T& t : v) T::Fields(*this, t);
    }
    // A u16 count, then each element as `each(io, element)` writes it.
    template <typename T, typename F>
    void List(const std::vector<T>& v, std::size_t, std::size_t, F each) {
        w.U16(static_cast<std::uint16_t>(v.size()));
        for (const T& t : v) each(*this, t);
    }
    // The same with a one-byte count.
    template <typename T, typename F>
    void ShortList(const std::vector<T>& v, std::size_t, std::size_t, F each) {
        w.U8(static_cast<std::uint8_t>(v.size()));
        for (const T& t : v) each(*this, t);
    }
    void Check(bool) {}

private:
    WireWriter& w;
};

class FieldReader {
public:
    explicit FieldReader(WireReader& r) : r(r) {}

    void U8(std::uint8_t& v) { v = r.U8(); }
    void U16(std::uint16_t& v) { v = r.U16(); }
    void U32(std::uint32_t& v) { v = r.U32(); }
    void I32(std::int32_t& v) { v = r.I32(); }
    void Bool(bool& v) { v = r.Bool(); }
    template <typename E>
    void Enum(E& v, E min, E max) {
        std::uint8_t raw = r.U8();
        Check(raw >= static_cast<std::uint8_t>(min) && raw <= static_cast<std::uint8_t>(max));
        v = static_cast<E>(raw);
    }
    void Text(std::string& s, std::size_t maxBytes) { s = r.String(maxBytes); }
    void Blob(std::vector<std::uint8_t>& bytes, std::size_t maxBytes) {
        std::size_t n = r.U16();
        Check(n <= maxBytes);
        auto view = r.Bytes(r.Ok() ? n : 0);
        bytes.assign(view.begin(), view.end());
    }
    template <typename T>
    void Record(T& t) {
        T::Fields(*this, t);
    }
    template <typename T>
    void Records(std::vector<T>& v, std::size_t max, std::size_t minBytes) {
        v.resize(r.Count(max, minBytes));
        for (T& t : v) T::Fields(*this, t);
    }
    template <typename T, typename F>
    void List(std::vector<T>& v, std::size_t max, std::size_t minBytes, F each) {
        v.resize(r.Count(max, minBytes));
        for (T& t : v) each(*this, t);
    }
    template <typename T, typename F>
    void ShortList(std::vector<T>& v, std::size_t max, std::size_t minBytes, F each) {
        std::size_t n = r.U8();
        Check(n <= max && r.Remaining() >= n * minBytes);
        v.resize(r.Ok() ? n : 0);
        for (T& t : v) each(*this, t);
    }
    void Check(bool ok) {
        if (!ok) r.Fail();
    }

private:
    WireReader& r;
};

}  // namespace zuv::session
