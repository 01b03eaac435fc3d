/*
 * Turns Variants and the four call frames into bytes and back, using MessagePack for the body. A
 * frame is a fixed header (magic, stream version, frame kind, two zero bytes, big-endian payload
 * length) followed by a MessagePack array whose fields depend on the kind. A stored value is a
 * magic, the version byte and one encoded Variant. Writer counts values and checks depth and size
 * against StreamLimits as it packs. Reading parses into a Node tree with TreeBuilder, which
 * enforces the same limits, and then Fields, Integer and ToVariant check each field's type and
 * range. Failures raise VariantStreamError.
 */
#include "platform/VariantStream.h"

#include <msgpack.hpp>

#include <cstring>
#include <limits>
#include <type_traits>

namespace zrv {

namespace {

    constexpr char kFrameMagic[4] = { 'Z', 'R', 'V', 'W' };
    constexpr char kValueMagic[4] = { 'Z', 'R', 'V', 'V' };
    constexpr uint16_t kArrayKind = varVariant | varArray;

    // Every reading error passes through here, so all of them share the "Malformed data stream"
    // prefix; [[noreturn]] lets callers use it where a value would otherwise be due.
    [[noreturn]] void Fail(const std::string& what)
    {
        throw VariantStreamError("Malformed data stream: " + what);
    }

    // ---- writing ------------------------------------------------------------------------------

    class Writer {
    public:
        // limits_ is held by reference, so a Writer must not outlive the StreamLimits it was
        // given.
        explicit Writer(const StreamLimits& limits)
            : limits_(limits)
            , packer_(buffer_)
        {
        }

        msgpack::packer<msgpack::sbuffer>& Packer() { return packer_; }

        // Floating values. The packer writes whole numbers as integers, but its range check lets
        // 2^64 through to a conversion that no integer holds; such magnitudes go out as they are.
        template <typename F> void Real(F value)
        {
            // kLargest rounds up to 2^63 in a float or a double. Values up to that size go through
            // the packer, NaN included because both comparisons are false, and larger ones are
            // written by hand.
            constexpr F kLargest = static_cast<F>(std::numeric_limits<int64_t>::max());
            if (!(value > kLargest || value < -kLargest)) {
                if constexpr (sizeof(F) == 4)
                    packer_.pack_float(value);
                else
                    packer_.pack_double(value);
                return;
            }
            // The value is written as the MessagePack float marker (0xca or 0xcb) followed by the
            // IEEE bits in big-endian order, since i = 0 puts the lowest byte last. For example,
            // 1e19 is above 2^63 and takes this path.
            char bytes[1 + sizeof(F)];
            bytes[0] = static_cast<char>(sizeof(F) == 4 ? 0xca : 0xcb);
            std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t> bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (size_t i = 0; i < sizeof bits; ++i)
                bytes[sizeof bits - i] = static_cast<char>((bits >> (8 * i)) & 0xff);
            buffer_.write(bytes, sizeof bytes);
        }

        void Count(size_t n = 1)
        {
            // The count spans the whole message, so maxValues limits a frame's total and not a
            // single value. It is checked before anything past the limit is packed.
            values_ += n;
            if (values_ > limits_.maxValues)
                throw VariantStreamError("Data stream limit: more than "
                    + std::to_string(limits_.maxValues) + " values in one message");
        }

        void Kind(uint16_t kind, uint32_t fields)
        {
            // This counts two values: the tag array itself and its kind number.
            Count(2);
            packer_.pack_array(fields + 1);
            packer_.pack_uint16(kind);
        }

        void Text(std::string_view text)
        {
            Count();
            packer_.pack_str(static_cast<uint32_t>(text.size()));
            packer_.pack_str_body(text.data(), static_cast<uint32_t>(text.size()));
        }

        void Value(const Variant& v, int depth)
        {
            // Each Variant goes out as an array [kind, field...]: no fields for Empty and Null,
            // one for a scalar, and bounds and elements for an array.
            const VarType t = v.Type();
            switch (t) {
            case varEmpty:
            case varNull:
                Kind(t, 0);
                return;
            case varBoolean:
                Kind(t, 1);
                v.ToBool() ? packer_.pack_true() : packer_.pack_false();
                return;
            case varSmallint:
            case varInteger:
            case varShortInt:
            case varByte:
            case varWord:
            case varLongWord:
            case varInt64:
                // Every integer kind travels as an int64. Only the kind tag keeps the width, and
                // the reader checks that the value fits it.
                Kind(t, 1);
                packer_.pack_int64(v.ToInt64());
                return;
            case varSingle:
                Kind(t, 1);
                Real(static_cast<float>(v.ToDouble()));
                return;
            case varDouble:
                Kind(t, 1);
                Real(v.ToDouble());
                return;
            case varDate:
                Kind(t, 1);
                Real(v.AsDate());
                return;
            // Currency goes out as its scaled integer, so no precision is lost to a double.
            case varCurrency:
                Kind(t, 1);
                packer_.pack_int64(v.ToCurrency().scaled);
                return;
            case varString:
                Kind(t, 1);
                packer_.pack_str(static_cast<uint32_t>(v.AsByteText().size()));
                packer_.pack_str_body(
                    v.AsByteText().data(), static_cast<uint32_t>(v.AsByteText().size()));
                return;
            // UTF-16 units are written low byte first, so u'A' (0x0041) becomes 41 00; the reader
            // rebuilds them the same way.
            case varOleStr: {
                Kind(t, 1);
                const std::u16string& w = v.AsWideText();
                std::string bytes(w.size() * 2, '\0');
                for (size_t i = 0; i < w.size(); ++i) {
                    bytes[2 * i] = static_cast<char>(w[i] & 0xFF);
                    bytes[2 * i + 1] = static_cast<char>(w[i] >> 8);
                }
                packer_.pack_bin(static_cast<uint32_t>(bytes.size()));
                packer_.pack_bin_body(bytes.data(), static_cast<uint32_t>(bytes.size()));
                return;
            }
            case varDispatch:
                throw VariantStreamError("An automation object cannot be sent over the connection");
            default:
                break;
            }
            // Arrays leave the switch through default. Any other kind not handled above is refused
            // here.
            if (!v.IsArray())
                throw VariantStreamError(
                    "Variant kind " + std::to_string(static_cast<int>(t)) + " cannot be sent");
            // Depth counts nesting levels from 0 for a top-level value. It is checked before any
            // part of the array is written, and the reader applies the same limit.
            if (depth >= limits_.maxDepth)
                throw VariantStreamError("Data stream limit: arrays nested more than "
                    + std::to_string(limits_.maxDepth) + " deep");
            Kind(kArrayKind, 2);
            const int dims = v.DimCount();
            // This counts the dimension list plus, for each dimension, its pair array and two
            // bounds, so a 2-D array adds 7.
            Count(1 + 3 * static_cast<size_t>(dims));
            packer_.pack_array(static_cast<uint32_t>(dims));
            for (int d = 1; d <= dims; ++d) {
                packer_.pack_array(2);
                packer_.pack_int32(v.LowBound(d));
                packer_.pack_int32(v.HighBound(d));
            }
            // Elements go in the order Items holds them, with no grouping by dimension; the reader
            // fills Items in the same order.
            const auto& items = v.Items();
            Count();
            packer_.pack_array(static_cast<uint32_t>(items.size()));
            for (const Variant& item : items)
                Value(item, depth + 1);
        }

        std::string Take()
        {
            // The size limit is checked only once the whole body is packed, and the frame header
            // is not part of it.
            if (buffer_.size() > limits_.maxFrameBytes)
                throw VariantStreamError("Data stream limit: message of "
                    + std::to_string(buffer_.size()) + " bytes exceeds "
                    + std::to_string(limits_.maxFrameBytes));
            return std::string(buffer_.data(), buffer_.size());
        }

    private:
        const StreamLimits& limits_;
        // buffer_ is declared before packer_, which is constructed on it, so the buffer exists by
        // the time the packer is made.
        msgpack::sbuffer buffer_;
        msgpack::packer<msgpack::sbuffer> packer_;
        size_t values_ = 0;
    };

    // DecodeFramePayload matches these body layouts field by field: create is [callId, progId],
    // call is [callId, object, member, kind, args], reply is [callId, ok, result, written pairs,
    // error], and release is [object].
    void WriteFrameBody(Writer& w, const CreateFrame& f)
    {
        w.Count(3);
        w.Packer().pack_array(2);
        w.Packer().pack_uint32(f.callId);
        w.Text(f.progId);
    }

    void WriteFrameBody(Writer& w, const CallFrame& f)
    {
        w.Count(5);
        auto& p = w.Packer();
        p.pack_array(5);
        p.pack_uint32(f.callId);
        p.pack_uint32(f.object);
        w.Text(f.member);
        p.pack_uint8(static_cast<uint8_t>(f.kind));
        p.pack_array(static_cast<uint32_t>(f.args.size()));
        for (const Variant& a : f.args)
            w.Value(a, 0);
    }

    void WriteFrameBody(Writer& w, const ReplyFrame& f)
    {
        w.Count(5);
        auto& p = w.Packer();
        p.pack_array(5);
        p.pack_uint32(f.callId);
        f.ok ? p.pack_true() : p.pack_false();
        w.Value(f.result, 0);
        p.pack_array(static_cast<uint32_t>(f.written.size()));
        // Each written argument goes out as a two-element array [index, value].
        for (const auto& [index, value] : f.written) {
            w.Count(2);
            p.pack_array(2);
            p.pack_uint32(index);
            w.Value(value, 0);
        }
        w.Text(f.error);
    }

    void WriteFrameBody(Writer& w, const ReleaseFrame& f)
    {
        w.Count(2);
        w.Packer().pack_array(1);
        w.Packer().pack_uint32(f.object);
    }

    FrameKind KindOf(const Frame& frame)
    {
        // This relies on Frame listing its alternatives as Create, Call, Reply, Release;
        // reordering the variant would change the kind in every frame's header.
        switch (frame.index()) {
        case 0:
            return FrameKind::Create;
        case 1:
            return FrameKind::Call;
        case 2:
            return FrameKind::Reply;
        default:
            return FrameKind::Release;
        }
    }

    // ---- reading ------------------------------------------------------------------------------

    // A parsed MessagePack value. Texts point into the input, which outlives the tree.
    struct Node {
        // num holds u, i or d according to kind. bytes is set only for Str and Bin, and items only
        // for Array.
        enum Kind : uint8_t { Nil, Bool, UInt, Int, Float32, Float64, Str, Bin, Array };
        Kind kind = Nil;
        bool flag = false;
        union {
            uint64_t u;
            int64_t i;
            double d;
        } num { 0 };
        // Because bytes views the input buffer, the payload must stay alive until ToVariant has
        // copied everything out of the tree.
        std::string_view bytes;
        std::vector<Node> items;
    };

    // Builds the tree without trusting any announced size: arrays grow only by the elements that
    // are actually present, so a header claiming four billion elements costs nothing.
    class TreeBuilder : public msgpack::null_visitor {
    public:
        TreeBuilder(const StreamLimits& limits, size_t maxNesting)
            : limits_(limits)
            , maxNesting_(maxNesting)
        {
        }

        // Each visit callback returns false to stop the parser, and Add does this once maxValues
        // is passed.
        bool visit_nil() { return Add(Node {}); }
        bool visit_boolean(bool v)
        {
            Node n;
            n.kind = Node::Bool;
            n.flag = v;
            return Add(std::move(n));
        }
        bool visit_positive_integer(uint64_t v)
        {
            Node n;
            n.kind = Node::UInt;
            n.num.u = v;
            return Add(std::move(n));
        }
        bool visit_negative_integer(int64_t v)
        {
            Node n;
            n.kind = Node::Int;
            n.num.i = v;
            return Add(std::move(n));
        }
        bool visit_float32(float v)
        {
            Node n;
            n.kind = Node::Float32;
            n.num.d = v;
            return Add(std::move(n));
        }
        bool visit_float64(double v)
        {
            Node n;
            n.kind = Node::Float64;
            n.num.d = v;
            return Add(std::move(n));
        }
        bool visit_str(const char* v, uint32_t size)
        {
            Node n;
            n.kind = Node::Str;
            n.bytes = std::string_view(v, size);
            return Add(std::move(n));
        }
        bool visit_bin(const char* v, uint32_t size)
        {
            Node n;
            n.kind = Node::Bin;
            n.bytes = std::string_view(v, size);
            return Add(std::move(n));
        }
        bool visit_ext(const char*, uint32_t) { return Refuse("extension values are not used"); }
        bool start_map(uint32_t) { return Refuse("maps are not used"); }
        // The array node is first added to its parent and then becomes the open container for the
        // following values until end_array.
        bool start_array(uint32_t)
        {
            // open_.size() is the current nesting, so maxNesting_ bounds how many arrays may be
            // open at once.
            if (open_.size() >= maxNesting_)
                return Refuse("arrays nested too deeply");
            Node n;
            n.kind = Node::Array;
            if (!Add(std::move(n)))
                return false;
            open_.push_back(last_);
            return true;
        }
        bool end_array()
        {
            open_.pop_back();
            return true;
        }
        // The parser calls these on bad or truncated input. Through Refuse, a reason that a
        // visitor callback recorded earlier is kept.
        void parse_error(size_t, size_t) { Refuse("invalid MessagePack data"); }
        void insufficient_bytes(size_t, size_t) { Refuse("the data ends too early"); }

        Node& Root() { return root_; }
        const std::string& Error() const { return error_; }

    private:
        // A node goes to root_ when no array is open, and otherwise to the innermost open array.
        // Only that array's items ever grow and no open node lives among them, so the pointers in
        // open_ stay valid when that vector reallocates.
        bool Add(Node n)
        {
            if (++values_ > limits_.maxValues)
                return Refuse("more than " + std::to_string(limits_.maxValues) + " values");
            if (open_.empty()) {
                root_ = std::move(n);
                last_ = &root_;
            } else {
                open_.back()->items.push_back(std::move(n));
                last_ = &open_.back()->items.back();
            }
            return true;
        }

        // Only the first reason is kept, since it is the one closest to the cause.
        bool Refuse(const std::string& why)
        {
            if (error_.empty())
                error_ = why;
            return false;
        }

        const StreamLimits& limits_;
        size_t maxNesting_;
        size_t values_ = 0;
        Node root_;
        // last_ marks the node just added, so that start_array can push it onto open_.
        Node* last_ = nullptr;
        std::vector<Node*> open_;
        std::string error_;
    };

    // Empty input and input over maxFrameBytes are refused before parsing. With maxDepth 3, up to
    // 2*3 + 6 = 12 arrays may be open at once, and a negative maxDepth counts as 0.
    Node Parse(std::string_view bytes, const StreamLimits& limits)
    {
        if (bytes.size() > limits.maxFrameBytes)
            Fail("message of " + std::to_string(bytes.size()) + " bytes exceeds the limit");
        if (bytes.empty())
            Fail("the message is empty");
        // Each Variant array costs two levels (the value and its element list), plus the frame's
        // own structure around the values.
        TreeBuilder builder(limits, 2 * static_cast<size_t>(std::max(limits.maxDepth, 0)) + 6);
        size_t offset = 0;
        bool ok = false;
        try {
            // Exceptions from the parser are turned into the same error type as visitor refusals.
            ok = msgpack::parse(bytes.data(), bytes.size(), offset, builder);
        } catch (const std::exception& e) {
            Fail(e.what());
        }
        if (!ok)
            Fail(builder.Error().empty() ? "invalid MessagePack data" : builder.Error());
        // msgpack::parse stops after one complete value, so leftover bytes mean the payload held
        // more than one value.
        if (offset != bytes.size())
            Fail(std::to_string(bytes.size() - offset) + " unexpected bytes after the message");
        return std::move(builder.Root());
    }

    const Node& Expect(const Node& n, Node::Kind kind, const char* what)
    {
        if (n.kind != kind)
            Fail(std::string(what) + " has the wrong type");
        return n;
    }

    const std::vector<Node>& Fields(const Node& n, size_t count, const char* what)
    {
        Expect(n, Node::Array, what);
        if (n.items.size() != count)
            Fail(std::string(what) + " has " + std::to_string(n.items.size()) + " fields, "
                + std::to_string(count) + " expected");
        return n.items;
    }

    int64_t Integer(const Node& n, int64_t low, int64_t high, const char* what)
    {
        int64_t v = 0;
        // A positive value above int64 max is refused before the cast, so it cannot wrap to a
        // negative number that might pass the range check.
        if (n.kind == Node::UInt) {
            if (n.num.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                Fail(std::string(what) + " is out of range");
            v = static_cast<int64_t>(n.num.u);
        } else if (n.kind == Node::Int) {
            v = n.num.i;
        } else {
            Fail(std::string(what) + " is not an integer");
        }
        if (v < low || v > high)
            Fail(std::string(what) + " is out of range");
        return v;
    }

    uint32_t Unsigned32(const Node& n, const char* what)
    {
        // This accepts any value from 0 to 4294967295, and the range check makes the narrowing
        // cast exact.
        return static_cast<uint32_t>(Integer(n, 0, std::numeric_limits<uint32_t>::max(), what));
    }

    double Floating(const Node& n, const char* what)
    {
        // The packer writes a whole-numbered double (a date at midnight, 2.0) as an integer.
        if (n.kind == Node::UInt)
            return static_cast<double>(n.num.u);
        if (n.kind == Node::Int)
            return static_cast<double>(n.num.i);
        if (n.kind != Node::Float32 && n.kind != Node::Float64)
            Fail(std::string(what) + " is not a floating-point number");
        return n.num.d;
    }

    std::string Text(const Node& n, const char* what)
    {
        Expect(n, Node::Str, what);
        return std::string(n.bytes);
    }

    // Rebuilds a Variant from its tag array by checking the field count, the node type and the
    // range of the kind's width; for example, a smallint of 40000 fails.
    Variant ToVariant(const Node& n, int depth, const StreamLimits& limits)
    {
        if (n.kind != Node::Array || n.items.empty())
            Fail("a value is not a tagged array");
        const auto& f = n.items;
        const int64_t kind = Integer(f[0], 0, 0xFFFF, "a value kind");
        // A scalar carries exactly one field after its kind, so a three-element tag array for a
        // boolean is refused here.
        auto one = [&](const char* what) -> const Node& {
            if (f.size() != 2)
                Fail(std::string(what) + " value has " + std::to_string(f.size() - 1)
                    + " fields, 1 expected");
            return f[1];
        };
        switch (kind) {
        case varEmpty:
        case varNull:
            if (f.size() != 1)
                Fail("an empty or null value carries data");
            return kind == varEmpty ? Variant() : Variant::Null();
        case varBoolean: {
            const Node& b = one("a boolean");
            return Variant(Expect(b, Node::Bool, "a boolean").flag);
        }
        case varSmallint:
            return Variant::OfType(
                varSmallint, Integer(one("a smallint"), -32768, 32767, "a smallint"));
        case varInteger:
            return Variant(
                static_cast<int>(Integer(one("an integer"), std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max(), "an integer")));
        case varShortInt:
            return Variant::OfType(
                varShortInt, Integer(one("a shortint"), -128, 127, "a shortint"));
        case varByte:
            return Variant::OfType(varByte, Integer(one("a byte"), 0, 255, "a byte"));
        case varWord:
            return Variant::OfType(varWord, Integer(one("a word"), 0, 65535, "a word"));
        case varLongWord:
            return Variant::OfType(
                varLongWord, Integer(one("a longword"), 0, 0xFFFFFFFFLL, "a longword"));
        case varInt64:
            return Variant(Integer(one("an int64"), std::numeric_limits<int64_t>::min(),
                std::numeric_limits<int64_t>::max(), "an int64"));
        case varSingle:
            return Variant::Single(static_cast<float>(Floating(one("a single"), "a single")));
        case varDouble:
            return Variant(Floating(one("a double"), "a double"));
        case varDate:
            return Variant::FromDate(Floating(one("a date"), "a date"));
        case varCurrency:
            return Variant(
                Currency { Integer(one("a currency"), std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max(), "a currency") });
        case varString:
            return Variant(Text(one("a byte text"), "a byte text"));
        case varOleStr: {
            const Node& b = Expect(one("a wide text"), Node::Bin, "a wide text");
            // Each UTF-16 unit takes two bytes, low byte first, as the writer sends it; an odd
            // count cannot be split into units.
            if (b.bytes.size() % 2)
                Fail("a wide text has an odd number of bytes");
            std::u16string w(b.bytes.size() / 2, u'\0');
            for (size_t i = 0; i < w.size(); ++i)
                w[i] = static_cast<char16_t>(static_cast<unsigned char>(b.bytes[2 * i])
                    | static_cast<unsigned char>(b.bytes[2 * i + 1]) << 8);
            return Variant(std::move(w));
        }
        // Fail never returns, so control cannot fall through into the array case.
        case varDispatch:
            Fail("an automation object cannot be received over the connection");
        case kArrayKind:
            break;
        default:
            Fail("unknown value kind " + std::to_string(kind));
        }

        // An array is [kind, bounds, elements], and its depth is counted from 0 as the writer
        // counts it.
        if (f.size() != 3)
            Fail("an array value must have bounds and elements");
        if (depth >= limits.maxDepth)
            Fail("arrays nested more than " + std::to_string(limits.maxDepth) + " deep");
        const Node& boundsNode = Expect(f[1], Node::Array, "array bounds");
        // Only one or two dimensions are accepted, matching the two constructors used below,
        // Variant::Array and Array2.
        if (boundsNode.items.empty() || boundsNode.items.size() > 2)
            Fail("an array must have one or two dimensions");
        VarArrayBound bounds[2];
        uint64_t total = 1;
        for (size_t d = 0; d < boundsNode.items.size(); ++d) {
            const auto& pair = Fields(boundsNode.items[d], 2, "an array bound");
            // The lowest int is left out so that "low - 1" stays representable.
            const int64_t low = Integer(pair[0], std::numeric_limits<int32_t>::min() + 1LL,
                std::numeric_limits<int32_t>::max(), "an array bound");
            const int64_t high = Integer(pair[1], std::numeric_limits<int32_t>::min(),
                std::numeric_limits<int32_t>::max(), "an array bound");
            // high = low - 1 is allowed and gives an empty dimension, so bounds 1..0 count 0
            // elements.
            if (high < low - 1)
                Fail("an array's high bound lies below its low bound");
            const uint64_t count = static_cast<uint64_t>(high - low + 1);
            // Each count is checked before it is multiplied in, so the running product never
            // exceeds maxValues times maxValues. Bounds 0..9 and 1..3 need 10 × 3 = 30 elements.
            if (count > limits.maxValues)
                Fail("an array has too many elements");
            total *= count;
            if (total > limits.maxValues)
                Fail("an array has too many elements");
            bounds[d] = { static_cast<int>(low), static_cast<int>(high) };
        }
        const Node& elements = Expect(f[2], Node::Array, "array elements");
        // The element list must match the bounds exactly, so Items can be filled by index without
        // growing.
        if (elements.items.size() != total)
            Fail("an array has " + std::to_string(elements.items.size())
                + " elements where its bounds call for " + std::to_string(total));
        Variant v = boundsNode.items.size() == 1
            ? Variant::Array(bounds[0].low, bounds[0].high)
            : Variant::Array2(bounds[0].low, bounds[0].high, bounds[1].low, bounds[1].high);
        auto& items = v.Items();
        // Elements are placed in the order in which the writer sent Items, each one level deeper.
        for (size_t i = 0; i < total; ++i)
            items[i] = ToVariant(elements.items[i], depth + 1, limits);
        return v;
    }

    void CheckPrefix(std::string_view bytes, const char (&magic)[4], const char* what)
    {
        // At least the four magic bytes and the version byte after them are needed.
        if (bytes.size() < 5 || std::memcmp(bytes.data(), magic, 4) != 0)
            Fail(std::string("not a ") + what);
        if (static_cast<uint8_t>(bytes[4]) != kStreamVersion)
            Fail(std::string(what) + " of version " + std::to_string(static_cast<uint8_t>(bytes[4]))
                + " (this program reads version " + std::to_string(kStreamVersion) + ")");
    }

} // namespace

std::string EncodeFrame(const Frame& frame, const StreamLimits& limits)
{
    Writer w(limits);
    std::visit([&](const auto& f) { WriteFrameBody(w, f); }, frame);
    const std::string payload = w.Take();
    // Header bytes 6 and 7 are not set below and stay zero, which ReadFrameHeader requires.
    std::string out(kFrameHeaderSize, '\0');
    std::memcpy(out.data(), kFrameMagic, 4);
    out[4] = static_cast<char>(kStreamVersion);
    out[5] = static_cast<char>(KindOf(frame));
    const auto size = static_cast<uint32_t>(payload.size());
    // The payload length is written big-endian, so 300 bytes becomes 00 00 01 2C.
    out[8] = static_cast<char>(size >> 24);
    out[9] = static_cast<char>(size >> 16);
    out[10] = static_cast<char>(size >> 8);
    out[11] = static_cast<char>(size);
    return out + payload;
}

// A caller can read the header on its own, learn the payload size after it has been checked
// against maxFrameBytes, and then read exactly that many bytes for DecodeFramePayload.
FrameHeader ReadFrameHeader(std::string_view header, const StreamLimits& limits)
{
    if (header.size() != kFrameHeaderSize)
        Fail("a frame header must be " + std::to_string(kFrameHeaderSize) + " bytes");
    CheckPrefix(header, kFrameMagic, "frame");
    const uint8_t kind = static_cast<uint8_t>(header[5]);
    // Kinds outside 1..4 are refused before the cast to FrameKind.
    if (kind < 1 || kind > 4)
        Fail("unknown frame kind " + std::to_string(kind));
    if (header[6] != 0 || header[7] != 0)
        Fail("reserved header bytes are not zero");
    const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(header[i])); };
    FrameHeader h;
    h.kind = static_cast<FrameKind>(kind);
    h.payloadSize = b(8) << 24 | b(9) << 16 | b(10) << 8 | b(11);
    if (h.payloadSize > limits.maxFrameBytes)
        Fail("a frame of " + std::to_string(h.payloadSize) + " bytes exceeds the limit of "
            + std::to_string(limits.maxFrameBytes));
    return h;
}

Frame DecodeFramePayload(FrameKind kind, std::string_view payload, const StreamLimits& limits)
{
    const Node root = Parse(payload, limits);
    switch (kind) {
    case FrameKind::Create: {
        const auto& f = Fields(root, 2, "a create frame");
        CreateFrame c;
        c.callId = Unsigned32(f[0], "the call id");
        c.progId = Text(f[1], "the class name");
        // An empty class name is refused here, as is an empty member name below, even though the
        // MessagePack itself would be valid.
        if (c.progId.empty())
            Fail("the class name is empty");
        return c;
    }
    case FrameKind::Call: {
        const auto& f = Fields(root, 5, "a call frame");
        CallFrame c;
        c.callId = Unsigned32(f[0], "the call id");
        c.object = Unsigned32(f[1], "the object handle");
        c.member = Text(f[2], "the member name");
        if (c.member.empty())
            Fail("the member name is empty");
        // Invoke kinds 0 to 2 are accepted and cast to InvokeKind without further checks.
        c.kind = static_cast<InvokeKind>(Integer(f[3], 0, 2, "the invoke kind"));
        const Node& args = Expect(f[4], Node::Array, "the argument list");
        c.args.reserve(args.items.size());
        for (const Node& a : args.items)
            c.args.push_back(ToVariant(a, 0, limits));
        return c;
    }
    case FrameKind::Reply: {
        const auto& f = Fields(root, 5, "a reply frame");
        ReplyFrame r;
        r.callId = Unsigned32(f[0], "the call id");
        r.ok = Expect(f[1], Node::Bool, "the success flag").flag;
        r.result = ToVariant(f[2], 0, limits);
        const Node& written = Expect(f[3], Node::Array, "the written arguments");
        for (const Node& w : written.items) {
            const auto& pair = Fields(w, 2, "a written argument");
            r.written.emplace_back(
                Unsigned32(pair[0], "an argument index"), ToVariant(pair[1], 0, limits));
        }
        r.error = Text(f[4], "the error text");
        return r;
    }
    case FrameKind::Release: {
        const auto& f = Fields(root, 1, "a release frame");
        return ReleaseFrame { Unsigned32(f[0], "the object handle") };
    }
    }
    // This is reached only for a kind outside the four enumerators.
    Fail("unknown frame kind");
}

Frame DecodeFrame(std::string_view bytes, const StreamLimits& limits)
{
    if (bytes.size() < kFrameHeaderSize)
        Fail("a frame is shorter than its header");
    const FrameHeader h = ReadFrameHeader(bytes.substr(0, kFrameHeaderSize), limits);
    // The buffer must hold exactly one frame: a header followed by precisely payloadSize bytes.
    if (bytes.size() - kFrameHeaderSize != h.payloadSize)
        Fail("the frame's length does not match its header");
    return DecodeFramePayload(h.kind, bytes.substr(kFrameHeaderSize), limits);
}

std::string EncodeValue(const Variant& value, const StreamLimits& limits)
{
    Writer w(limits);
    w.Value(value, 0);
    // A stored value carries no length field. DecodeValue parses everything after the five-byte
    // prefix and refuses any trailing bytes.
    std::string out(kValueMagic, 4);
    out += static_cast<char>(kStreamVersion);
    return out + w.Take();
}

Variant DecodeValue(std::string_view bytes, const StreamLimits& limits)
{
    CheckPrefix(bytes, kValueMagic, "stored value");
    // Parse receives only the bytes after the prefix, so maxFrameBytes limits the encoded value
    // alone.
    return ToVariant(Parse(bytes.substr(5), limits), 0, limits);
}

} // namespace zrv
