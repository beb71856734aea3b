/*
 * Reads and writes a tree of components as a tagged binary stream: a signature and a version byte,
 * then for each component its class name, its name, its properties as name/value pairs ended by an
 * empty name, and its children, each after a Component tag, ended by End. TWriter walks published
 * properties and DefineProperties and builds the whole image in memory before copying it to the
 * target. TReader checks every stored length against the bytes left, then creates or finds
 * components and reads properties into them. It defers component references until the whole tree
 * exists, then calls Loaded in read order. Every recursive path of a reader or writer counts
 * levels in one shared FDepth through TNesting.
 */
#include "ComponentStreams.h"
#include "Lists.h"
#include "SysUtils.h"

#include <climits>
#include <cstring>

QZ_CLASS_IMPL(TFiler, TObject)
QZ_CLASS_IMPL(TWriter, TFiler)
QZ_CLASS_IMPL(TReader, TFiler)

namespace {

// Written first by WriteRootComponent and compared byte for byte when reading, followed by
// FormatVersion; the reader refuses any other version.
constexpr char Signature[4] = {'H', 'Y', 'C', 'S'};
constexpr uint8_t FormatVersion = 1;
// Nested objects, lists, arrays and children deeper than this are no tree
// anybody built: refuse them rather than exhaust the stack.
constexpr int MaxNesting = 200;

const char* const SInvalidPropertyValue = "无效的属性值";

// Every damaged-stream error raises EReadError with one common prefix, so truncation, unknown tags
// and broken limits all reach callers as the same exception type.
[[noreturn]] void Corrupt(const std::string& what)
{
    throw EReadError("无效的流格式: " + what);
}

// Booleans are enumerations too; their type info tells them apart so they are stored as True/False
// tags rather than as identifiers.
bool IsBooleanProp(PPropInfo info)
{
    return info->Kind == tkEnumeration && info->TypeInfo == TypeInfoOf<bool>();
}

// Case-insensitive linear search, -1 when absent and the first match when a name repeats; turns
// stored enumeration and set names back into ordinals.
int IndexOfName(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return int(i);
    return -1;
}

// Counts one level of nesting for as long as it lives.
class TNesting {
public:
    // The limit is checked before counting: every raise passed in throws, the constructor then
    // never completes, its destructor never runs, and the depth stays as it was. Components,
    // objects, collections and arrays all draw on the same MaxNesting budget.
    template <class Raise> TNesting(int& depth, Raise raise) : FDepth(depth)
    {
        if (FDepth >= MaxNesting) raise();
        ++FDepth;
    }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    int& FDepth;
};

// Maps signed to unsigned so small magnitudes of either sign give short varints: 0→0, -1→1, 1→2,
// -2→3. UnZigZag undoes it: 3 gives (3>>1) ^ -(3&1) = 1 ^ -1 = -2.
uint64_t ZigZag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t UnZigZag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

}   // namespace

// ---- TStream members ---------------------------------------------------------------

void TStream::WriteComponent(TComponent* instance)
{
    // WriteRootComponent raises EWriteError for a null component and leaves this stream untouched
    // when any part of the tree cannot be stored.
    TWriter writer(this);
    writer.WriteRootComponent(instance);
}

TComponent* TStream::ReadComponent(TComponent* instance)
{
    // On failure the reader frees only the components it created; an instance passed in here is
    // not among them.
    TReader reader(this);
    return reader.ReadRootComponent(instance);
}

// ---- TWriter -------------------------------------------------------------------------

void TWriter::WriteValue(TStreamValue tag) { FStream->WriteByte(uint8_t(tag)); }

// Varint of seven bits per byte, low bits first, the high bit set on every byte but the last: 300
// becomes 0xAC 0x02. A 64-bit value needs at most ten bytes, hence the buffer.
void TWriter::WriteUInt(uint64_t value)
{
    uint8_t buf[10];
    int n = 0;
    do {
        uint8_t b = value & 0x7F;
        value >>= 7;
        buf[n++] = value ? uint8_t(b | 0x80) : b;
    } while (value);
    FStream->WriteBuffer(buf, n);
}

void TWriter::WriteStr(const std::string& s)
{
    // A varint byte length then the raw bytes, no terminator; ReadStr reads exactly this.
    WriteUInt(s.size());
    FStream->WriteString(s);
}

// Names carry no tag: where they stand says what they are, and an empty name ends a property list.
void TWriter::WriteName(const std::string& name) { WriteStr(name); }

void TWriter::WriteInteger(int64_t value)
{
    WriteValue(TStreamValue::Int);
    WriteUInt(ZigZag(value));
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TStreamValue::True : TStreamValue::False); }

void TWriter::WriteFloat(double value)
{
    WriteValue(TStreamValue::Float);
    FStream->WriteDouble(value);
}

void TWriter::WriteString(const std::string& value)
{
    WriteValue(TStreamValue::String);
    WriteStr(value);
}

void TWriter::WriteIdent(const std::string& value)
{
    WriteValue(TStreamValue::Ident);
    WriteStr(value);
}

void TWriter::WriteChar(char value)
{
    WriteValue(TStreamValue::Char);
    // One raw byte after the tag, not a varint.
    FStream->WriteByte(uint8_t(value));
}

void TWriter::WriteListBegin() { WriteValue(TStreamValue::List); }
void TWriter::WriteListEnd() { WriteValue(TStreamValue::End); }

void TWriter::WriteVariant(const Variant& value)
{
    // Array tag, zig-zag lower bound, element count, then each element as a full tagged variant;
    // only one dimension can be stored.
    if (value.IsArray()) {
        if (VarArrayDimCount(value) != 1)
            throw EWriteError("不能保存多于一维的变体数组");
        TNesting nest(FDepth, [] { throw EWriteError("值嵌套过深,无法保存"); });
        // The count is worked out in 64 bits, since hi - lo + 1 can overflow int at the extremes;
        // an empty array has hi = lo - 1 and so a count of 0. Bounds 1..3 store zig-zag 2 and
        // count 3.
        int lo = VarArrayLowBound(value, 1), hi = VarArrayHighBound(value, 1);
        WriteValue(TStreamValue::Array);
        WriteUInt(ZigZag(lo));
        WriteUInt(uint64_t(int64_t(hi) - lo + 1));
        for (int i = lo; i <= hi; ++i) WriteVariant(VarArrayGet(value, {i}));
        return;
    }
    switch (value.VType() & varTypeMask) {
    case varEmpty: WriteValue(TStreamValue::Empty); return;
    case varNull: WriteValue(TStreamValue::Null); return;
    case varBoolean: WriteBoolean(value.RawBool()); return;
    // All integer variant types share one tag; the reader gives back an int when the value fits
    // and a 64-bit integer otherwise, so the original type is not kept.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        WriteInteger(value.RawInt());
        return;
    // Single and FMTBcd are stored as a double and read back as one.
    case varSingle: case varDouble: case varFMTBcd:
        WriteFloat(value.RawDouble());
        return;
    case varCurrency:
        WriteValue(TStreamValue::Currency);
        FStream->WriteInt64(value.RawInt());
        return;
    case varDate: case varSQLTimeStamp:
        WriteValue(TStreamValue::Date);
        FStream->WriteDouble(value.RawDouble());
        return;
    case varString:
        WriteString(value.RawString());
        return;
    // The same bytes as a string; only the tag makes the reader rebuild a wide-string variant.
    case varOleStr:
        WriteValue(TStreamValue::WideString);
        WriteStr(value.RawString());
        return;
    default:
        throw EWriteError("不能保存类型为 " + VarTypeAsText(value.VType()) + " 的变体");
    }
}

void TWriter::WriteCollection(TCollection* collection)
{
    // Collection tag, then each item as an Item tag with its properties ended by an empty name,
    // and End after the last item: the shape ReadCollectionItems reads.
    TNesting nest(FDepth, [] { throw EWriteError("值嵌套过深,无法保存"); });
    WriteValue(TStreamValue::Collection);
    for (int i = 0; i < collection->Count(); ++i) {
        WriteValue(TStreamValue::Item);
        WriteProperties(collection->Items(i));
    }
    WriteValue(TStreamValue::End);
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData)
{
    // Nothing is written, not even the name, when there is no data. writeData should write one
    // tagged value (a list counts as one), since a reader with no readData skips exactly one.
    if (!hasData || !writeData) return;
    WriteName(name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&,
                                   const TStreamProc& writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    // The length goes before the bytes, so they are gathered first.
    TMemoryStream data;
    writeData(&data);
    WriteName(name);
    // Binary tag, byte count, raw bytes; the gathered bytes are copied from position 0.
    WriteValue(TStreamValue::Binary);
    WriteUInt(uint64_t(data.Size()));
    if (data.Size() > 0) FStream->CopyFrom(&data, 0);
}

void TWriter::WriteRootComponent(TComponent* root)
{
    if (!root) throw EWriteError("不能保存空组件");
    // The whole tree is put together first: a property that cannot be
    // stored leaves the target stream as it was.
    TMemoryStream buffer;
    // All Write methods go through FStream, so swapping it sends them to memory; both paths put it
    // back and clear FRoot, whether or not the write succeeds.
    TStream* target = FStream;
    FStream = &buffer;
    // FRoot bounds the owner walk of WriteReference and is handed to GetChildren.
    FRoot = root;
    try {
        FStream->WriteBuffer(Signature, 4);
        FStream->WriteByte(FormatVersion);
        WriteComponentData(root);
    } catch (...) {
        FStream = target;
        FRoot = nullptr;
        throw;
    }
    FStream = target;
    FRoot = nullptr;
    target->CopyFrom(&buffer, 0);
}

void TWriter::WriteComponentData(TComponent* component)
{
    TNesting nest(FDepth, [] { throw EWriteError("组件嵌套过深,无法保存"); });
    // csWriting is cleared afterwards only if this call set it, so a component already flagged
    // keeps its flag.
    bool wasWriting = component->ComponentState().Contains(csWriting);
    component->SetComponentStateFlag(csWriting, true);
    try {
        WriteStr(component->ClassName());
        WriteStr(component->Name());
        // Properties come before children, so a parent's properties are read before any child is
        // created or found.
        WriteProperties(component);
        component->GetChildren(
            [this](TComponent* child) {
                WriteValue(TStreamValue::Component);
                WriteComponentData(child);
            },
            FRoot);
        WriteValue(TStreamValue::End);
    } catch (...) {
        if (!wasWriting) component->SetComponentStateFlag(csWriting, false);
        throw;
    }
    if (!wasWriting) component->SetComponentStateFlag(csWriting, false);
}

void TWriter::WriteProperties(TPersistent* instance)
{
    TNesting nest(FDepth, [] { throw EWriteError("对象嵌套过深,无法保存"); });
    // Published properties, then defined ones; the reader looks each name up in either kind, so
    // this order is not relied on when reading.
    for (PPropInfo info : GetPropList(instance)) WriteProperty(instance, info);
    instance->DefineProperties(this);
    // ReadProperties stops at a name of length zero, and this tag is the byte it reads as that
    // length.
    WriteValue(TStreamValue::End);   // the empty name
}

void TWriter::WriteProperty(TPersistent* instance, PPropInfo info)
{
    if (!IsStoredProp(instance, info)) return;
    switch (info->Kind) {
    case tkMethod:
        return;   // a delegate has no name to store
    case tkClass: {
        TObject* obj = info->GetObj ? info->GetObj(instance) : nullptr;
        if (!obj) return;   // nil is the default
        // Another component is stored as a reference path, and only when a setter exists, since
        // the reader puts it back through SetObj after the tree is read. Collections and plain
        // persistent objects are written inline and read back into the object the property already
        // holds, so they need no setter; objects of any other class are left out.
        if (auto* c = DynamicCast<TComponent>(obj)) {
            if (!info->SetObj) return;
            WriteName(info->Name);
            WriteReference(c, info);
        } else if (auto* coll = DynamicCast<TCollection>(obj)) {
            WriteName(info->Name);
            WriteCollection(coll);
        } else if (auto* p = DynamicCast<TPersistent>(obj)) {
            WriteName(info->Name);
            WriteValue(TStreamValue::Object);
            WriteProperties(p);
        }
        return;
    }
    case tkInteger: case tkInt64: case tkChar: case tkWChar: case tkEnumeration: case tkSet:
        if (!info->GetOrd) return;
        break;
    case tkFloat:
        if (!info->GetFloat) return;
        break;
    case tkString: case tkLString: case tkWString:
        if (!info->GetStr) return;
        break;
    case tkVariant:
        if (!info->GetVar) return;
        break;
    default:
        return;   // no stored form
    }
    // What cannot be read back is not written.
    if (!IsWritableProp(info) || IsDefaultPropValue(instance, info)) return;
    WriteName(info->Name);
    switch (info->Kind) {
    // A wide char is stored as an integer, which the reader takes only within 0..0xFFFF.
    case tkInteger: case tkInt64: case tkWChar:
        WriteInteger(info->GetOrd(instance));
        break;
    case tkChar:
        WriteChar(char(info->GetOrd(instance)));
        break;
    // True/False tags for booleans, the name as an identifier for an ordinal that has one, so the
    // stored value follows the name rather than its position, and a plain integer otherwise.
    case tkEnumeration: {
        int64_t v = info->GetOrd(instance);
        if (IsBooleanProp(info))
            WriteBoolean(v != 0);
        else if (v >= 0 && v < int64_t(info->ValueNames.size()))
            WriteIdent(info->ValueNames[size_t(v)]);
        else
            WriteInteger(v);
        break;
    }
    case tkSet: {
        // Only the first 64 names can have a bit. Bits 0b101 over names a, b, c write the Set tag,
        // count 2, then a and c.
        uint64_t bits = uint64_t(info->GetOrd(instance));
        std::vector<const std::string*> names;
        for (size_t i = 0; i < info->ValueNames.size() && i < 64; ++i)
            if (bits & (uint64_t(1) << i)) names.push_back(&info->ValueNames[i]);
        WriteValue(TStreamValue::Set);
        WriteUInt(names.size());
        for (const std::string* n : names) WriteStr(*n);
        break;
    }
    case tkFloat:
        WriteFloat(info->GetFloat(instance));
        break;
    case tkVariant:
        WriteVariant(info->GetVar(instance));
        break;
    default:
        // The remaining kinds are the string kinds, all written with the String tag, the only one
        // ReadPublished takes for them.
        WriteString(info->GetStr(instance));
        break;
    }
}

void TWriter::WriteReference(TComponent* target, PPropInfo info)
{
    // The path of owners below the root: only what is read with the root
    // can be found again when it is read.
    std::string path;
    // A dotted path built up the owner chain: root R owning Panel1 owning Button1 gives
    // "Panel1.Button1", and R itself gives the empty path, which FindReference resolves to the
    // root. The walk stops at an unnamed component, and a chain that does not reach FRoot is
    // refused.
    TComponent* c = target;
    while (c && c != FRoot) {
        if (c->Name().empty()) break;
        path = path.empty() ? c->Name() : c->Name() + "." + path;
        c = c->Owner();
    }
    if (c != FRoot)
        throw EWriteError("不能保存属性 " + info->Name + " 对" +
                          (target->Name().empty() ? "无名的 " + target->ClassName()
                                                  : " " + target->Name()) +
                          " 的引用: 它不属于正在写入的组件");
    WriteIdent(path);
}

// ---- TReader -------------------------------------------------------------------------

struct TReader::TFixup {
    // Held weakly, so a holder freed before references are resolved is skipped rather than
    // touched.
    TWeakRef<TObject> Instance;
    PPropInfo Info;
    std::string Path;
};

struct TReader::TReadState {
    std::vector<TWeakRef<TComponent>> Loading;   // every component read, in order
    std::vector<TWeakRef<TComponent>> Created;   // those this read made
    // References met while reading, applied only after the whole tree exists, so one may name a
    // component stored later in the stream.
    std::vector<TFixup> Fixups;
};

// Size and position are taken once and FPos is advanced by hand on each read, so bounds checks
// need no call to the stream; any direct read or seek on FStream must move FPos by the same
// amount.
TReader::TReader(TStream* stream) : TFiler(stream), FSize(stream->Size()), FPos(stream->Position()) {}
TReader::~TReader() = default;

void TReader::Need(uint64_t count)
{
    // Callers check a stored length here before allocating for it, so a damaged length cannot ask
    // for more memory than the stream could fill.
    if (count > uint64_t(FSize - FPos)) Corrupt("组件流提前结束");
}

void TReader::ReadRaw(void* buffer, uint64_t count)
{
    Need(count);
    // ReadBuffer takes an int, so a longer single read is refused even when the stream holds it.
    if (count > uint64_t(INT_MAX)) Corrupt("值过长");
    FStream->ReadBuffer(buffer, int(count));
    FPos += int64_t(count);
}

uint8_t TReader::ReadByteChecked()
{
    uint8_t b;
    ReadRaw(&b, 1);
    return b;
}

uint64_t TReader::ReadUInt()
{
    uint64_t v = 0;
    // At most ten bytes, shifts 0 to 63. At shift 63 only one bit is left, so the byte must be 0
    // or 1, which also forbids a continuation there; nothing wider than 64 bits gets through.
    for (int shift = 0; shift < 70; shift += 7) {
        uint8_t b = ReadByteChecked();
        if (shift == 63 && b > 1) Corrupt("数值超出范围");
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    Corrupt("数值超出范围");
}

int64_t TReader::ReadSInt() { return UnZigZag(ReadUInt()); }

std::string TReader::ReadStr()
{
    uint64_t len = ReadUInt();
    Need(len);
    std::string s(size_t(len), '\0');
    if (len) ReadRaw(s.data(), len);
    return s;
}

double TReader::ReadDoubleRaw()
{
    Need(8);
    double d = FStream->ReadDouble();
    FPos += 8;
    return d;
}

int64_t TReader::ReadInt64Raw()
{
    Need(8);
    int64_t v = FStream->ReadInt64();
    FPos += 8;
    return v;
}

namespace {
// Bytes from zero up to Component's value are taken as tags; anything above is refused before
// ReadValue casts it.
bool IsKnownTag(uint8_t b) { return b <= uint8_t(TStreamValue::Component); }
}

TStreamValue TReader::ReadValue()
{
    uint8_t b = ReadByteChecked();
    if (!IsKnownTag(b)) Corrupt("未知的值标记 " + IntToStr(int(b)));
    return TStreamValue(b);
}

TStreamValue TReader::NextValue()
{
    // Peeks: reads and checks the tag, then steps both the stream and FPos back one byte.
    TStreamValue tag = ReadValue();
    FStream->Seek(-1, soCurrent);
    --FPos;
    return tag;
}

void TReader::BadValue() { throw EReadError(SInvalidPropertyValue); }

void TReader::ExpectValue(TStreamValue tag)
{
    if (ReadValue() != tag) BadValue();
}

int64_t TReader::ReadInt64()
{
    ExpectValue(TStreamValue::Int);
    return ReadSInt();
}

int TReader::ReadInteger()
{
    int64_t v = ReadInt64();
    // Stored in 64 bits; a value outside int is refused, not truncated.
    if (v < INT_MIN || v > INT_MAX) BadValue();
    return int(v);
}

bool TReader::ReadBoolean()
{
    TStreamValue tag = ReadValue();
    if (tag != TStreamValue::False && tag != TStreamValue::True) BadValue();
    return tag == TStreamValue::True;
}

double TReader::ReadFloat()
{
    TStreamValue tag = ReadValue();
    // An Int tag is taken as well and converted to double.
    if (tag == TStreamValue::Int) return double(ReadSInt());
    if (tag != TStreamValue::Float) BadValue();
    return ReadDoubleRaw();
}

std::string TReader::ReadString()
{
    ExpectValue(TStreamValue::String);
    return ReadStr();
}

std::string TReader::ReadIdent()
{
    ExpectValue(TStreamValue::Ident);
    return ReadStr();
}

char TReader::ReadChar()
{
    ExpectValue(TStreamValue::Char);
    return char(ReadByteChecked());
}

void TReader::ReadListBegin() { ExpectValue(TStreamValue::List); }
void TReader::ReadListEnd() { ExpectValue(TStreamValue::End); }

Variant TReader::ReadVariant() { return ReadVariantValue(ReadValue()); }

Variant TReader::ReadVariantValue(TStreamValue tag)
{
    switch (tag) {
    case TStreamValue::Empty: return Unassigned();
    case TStreamValue::Null: return Null();
    case TStreamValue::False: return Variant(false);
    case TStreamValue::True: return Variant(true);
    case TStreamValue::Int: {
        int64_t v = ReadSInt();
        if (v >= INT_MIN && v <= INT_MAX) return Variant(int(v));
        return Variant::FromInt64(v);
    }
    case TStreamValue::Float: return Variant(ReadDoubleRaw());
    case TStreamValue::Currency: return Variant(Currency::FromRaw(ReadInt64Raw()));
    case TStreamValue::Date: return Variant::FromDate(ReadDoubleRaw());
    case TStreamValue::String: return Variant(ReadStr());
    case TStreamValue::WideString: return Variant::FromWide(ReadStr());
    case TStreamValue::Array: {
        TNesting nest(FDepth, [] { Corrupt("值嵌套过深"); });
        int64_t lo = ReadSInt();
        uint64_t count = ReadUInt();
        Need(count);   // every element takes a byte at least
        // Both bounds are ints, and an empty array's upper bound is lo - 1.
        if (lo < INT_MIN || lo > INT_MAX || int64_t(count) > int64_t(INT_MAX) - lo + 1 ||
            (count == 0 && lo == INT_MIN))
            Corrupt("数组的边界超出范围");
        // lo=5 with count 3 gives bounds 5..7, with count 0 gives 5..4, an empty array. The check
        // above keeps lo + count - 1 within int: at lo = INT_MAX the count may be 1 at most.
        Variant a = VarArrayCreate({int(lo), int(lo + int64_t(count) - 1)}, varVariant);
        for (uint64_t i = 0; i < count; ++i) VarArrayPut(a, ReadVariant(), {int(lo + int64_t(i))});
        return a;
    }
    default:
        BadValue();
    }
}

void TReader::SkipValue(TStreamValue tag)
{
    // Every skipped value counts a level, so nested lists, objects and arrays are bounded like the
    // other reading paths.
    TNesting nest(FDepth, [] { Corrupt("值嵌套过深"); });
    switch (tag) {
    case TStreamValue::Nil: case TStreamValue::False: case TStreamValue::True:
    case TStreamValue::Empty: case TStreamValue::Null:
        return;
    case TStreamValue::Int: ReadUInt(); return;
    // All three are eight raw bytes after the tag, so one 8-byte read skips any of them.
    case TStreamValue::Float: case TStreamValue::Currency: case TStreamValue::Date:
        ReadInt64Raw();
        return;
    case TStreamValue::String: case TStreamValue::Ident: case TStreamValue::WideString:
        ReadStr();
        return;
    case TStreamValue::Char: ReadByteChecked(); return;
    case TStreamValue::Set: {
        uint64_t n = ReadUInt();
        Need(n);
        for (uint64_t i = 0; i < n; ++i) ReadStr();
        return;
    }
    case TStreamValue::List:
        for (TStreamValue t = ReadValue(); t != TStreamValue::End; t = ReadValue()) SkipValue(t);
        return;
    // Names each followed by one tagged value until the empty name, the shape WriteProperties
    // gives.
    case TStreamValue::Object:
        while (!ReadStr().empty()) SkipValue(ReadValue());
        return;
    case TStreamValue::Collection:
        for (TStreamValue t = ReadValue(); t != TStreamValue::End; t = ReadValue()) {
            if (t != TStreamValue::Item) BadValue();
            SkipValue(TStreamValue::Object);
        }
        return;
    case TStreamValue::Binary: {
        uint64_t n = ReadUInt();
        Need(n);
        // Skipped by seeking; Need has already checked the bytes exist.
        FStream->Seek(int64_t(n), soCurrent);
        FPos += int64_t(n);
        return;
    }
    case TStreamValue::Array: {
        ReadSInt();
        uint64_t n = ReadUInt();
        Need(n);
        for (uint64_t i = 0; i < n; ++i) SkipValue(ReadValue());
        return;
    }
    default:
        BadValue();
    }
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&,
                             bool)
{
    // FPropName is set only while ReadProperty looks for one stored name. The first matching
    // definition reads it; clearing FPropName keeps later definitions in the same DefineProperties
    // call from reading again.
    if (!FPropName || FPropHandled || !SameText(name, *FPropName)) return;
    FPropHandled = true;
    FPropName = nullptr;
    // With no reader, the stored value is skipped so the stream stays in step.
    if (readData)
        readData(this);
    else
        SkipValue(ReadValue());
    // Reading nested objects (a collection) reads their properties through
    // ReadProperty, which clears the flag: this property was handled still.
    FPropHandled = true;
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                   const TStreamProc&, bool)
{
    if (!FPropName || FPropHandled || !SameText(name, *FPropName)) return;
    FPropHandled = true;
    FPropName = nullptr;
    // The bytes go into their own memory stream at position 0, so readData sees only this
    // property's data.
    ExpectValue(TStreamValue::Binary);
    uint64_t len = ReadUInt();
    Need(len);
    TMemoryStream data;
    if (len) {
        data.SetSize(int64_t(len));
        ReadRaw(data.Memory(), len);
    }
    data.SetPosition(0);
    if (readData) readData(&data);
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    // State, size, position and depth are all set afresh, so nothing carries over from an earlier
    // read.
    FState = std::make_unique<TReadState>();
    FSize = FStream->Size();
    FPos = FStream->Position();
    FDepth = 0;
    try {
        char sig[4];
        // Signature and version are checked for length together, so a short stream is reported as
        // truncated.
        Need(sizeof sig + 1);
        ReadRaw(sig, sizeof sig);
        if (std::memcmp(sig, Signature, sizeof sig) != 0) Corrupt("不是组件流");
        uint8_t version = ReadByteChecked();
        if (version != FormatVersion)
            Corrupt("不支持组件流版本 " + IntToStr(int(version)));
        TComponent* result = ReadComponentData(root, nullptr);
        // References are resolved once every component exists. All reading flags are cleared
        // before any Loaded runs, so a Loaded that looks at another component read here no longer
        // finds it reading; Loaded then runs in read order, a parent before its children.
        ResolveFixups();
        for (const auto& w : FState->Loading)
            if (TComponent* c = w.Get()) c->SetComponentStateFlag(csReading, false);
        for (const auto& w : FState->Loading)
            if (TComponent* c = w.Get()) {
                c->Loaded();
                c->SetComponentStateFlag(csLoading, false);
            }
        FState.reset();
        FRoot = nullptr;
        return result;
    } catch (...) {
        // No component is left flagged, and only those this read created are freed; a caller's
        // instance, and components found by name in it, survive.
        for (const auto& w : FState->Loading)
            if (TComponent* c = w.Get()) {
                c->SetComponentStateFlag(csReading, false);
                c->SetComponentStateFlag(csLoading, false);
            }
        // Last made first: children go before the root that owns them.
        for (auto it = FState->Created.rbegin(); it != FState->Created.rend(); ++it)
            if (TComponent* c = it->Get()) FreeObject(c);
        FState.reset();
        FRoot = nullptr;
        throw;
    }
}

TComponent* TReader::CreateComponent(const std::string& className, TComponent* owner)
{
    TClass cls = FindClass(className);   // raises EClassNotFound
    if (!cls->InheritsFrom(TComponent::StaticClass()))
        throw EReadError("不能读取 " + className + ": 它不是组件类");
    TObject* o = cls->Create(owner);
    if (!o) throw EReadError("不能创建 " + className + " 的实例");
    auto* c = static_cast<TComponent*>(o);
    // Recorded so a failed read can free it.
    FState->Created.emplace_back(c);
    return c;
}

TComponent* TReader::ReadComponentData(TComponent* instance, TComponent* parent)
{
    TNesting nest(FDepth, [] { Corrupt("组件嵌套过深"); });
    std::string className = ReadStr();
    std::string name = ReadStr();
    if (className.empty()) Corrupt("组件没有类名");
    // A name no component may carry is damage, not a rename to refuse later.
    if (!name.empty() && !IsValidIdent(name)) Corrupt("'" + name + "' 不是有效的组件名");
    // The first component is the root: created without owner when none is given, else the given
    // instance must be of the stored class or one derived from it, and an unregistered class name
    // is refused.
    if (!parent) {
        if (!instance) {
            instance = CreateComponent(className, nullptr);
        } else if (!SameText(instance->ClassName(), className)) {
            TClass cls = GetClass(className);
            if (!cls || !instance->InheritsFrom(cls))
                throw EReadError("流中保存的是 " + className + ",不能读入 " + instance->ClassName());
        }
        FRoot = instance;
    } else {
        // Children are looked up by name among the root's components, so reading into an existing
        // root fills what it holds; unnamed or unknown ones are created, owned by the root.
        instance = name.empty() ? nullptr : FRoot->FindComponent(name);
        // A component stays reading until the whole stream is read: meeting
        // it again means the stream puts one component in two places, or
        // below itself, where no writer put it and none can write it back.
        if (instance && instance->ComponentState().Contains(csReading))
            Corrupt("组件 " + name + " 在流中出现了两次");
        if (instance && !SameText(instance->ClassName(), className))
            throw EReadError("流中的 " + name + " 是 " + className + ",但 " + name + " 是 " +
                             instance->ClassName());
        if (!instance) instance = CreateComponent(className, FRoot);
    }
    // Listed before its properties and children are read, so cleanup after a failure also reaches
    // a half-read component.
    FState->Loading.emplace_back(instance);
    instance->SetComponentStateFlag(csLoading, true);
    instance->SetComponentStateFlag(csReading, true);
    if (instance->Name() != name) instance->SetName(name);
    if (parent && instance->HasParent()) instance->SetParentComponent(parent);
    ReadProperties(instance);
    for (TStreamValue tag = ReadValue(); tag != TStreamValue::End; tag = ReadValue()) {
        if (tag != TStreamValue::Component) Corrupt("组件的子组件已损坏");
        ReadComponentData(nullptr, instance);
    }
    return instance;
}

void TReader::ReadProperties(TPersistent* instance)
{
    TNesting nest(FDepth, [] { Corrupt("对象嵌套过深"); });
    // Each name read goes to ReadProperty, which consumes its value; an empty name ends the list.
    for (std::string name = ReadStr(); !name.empty(); name = ReadStr()) ReadProperty(instance, name);
}

void TReader::ReadProperty(TPersistent* instance, const std::string& name)
{
    // The defined properties come first: the class's DefineProperties hands
    // the one of this name its reader.
    FPropName = &name;
    FPropHandled = false;
    try {
        instance->DefineProperties(this);
    } catch (...) {
        // The name pointed to lives only in the caller's loop, so the lookup is cleared before
        // rethrowing.
        FPropName = nullptr;
        FPropHandled = false;
        throw;
    }
    bool handled = FPropHandled;
    FPropName = nullptr;
    FPropHandled = false;
    // Not a defined property, so it must be a published one; an unknown name stops the read rather
    // than being skipped.
    if (handled) return;
    PPropInfo info = GetPropInfo(instance, name);
    if (!info) throw EReadError("属性 " + name + " 不存在");
    // A value the component refuses (a Name that is no identifier, which no
    // writer stores as a property) is damage, as a value of the wrong kind is.
    try {
        ReadPublished(instance, info);
    } catch (const EComponentError& e) {
        throw EReadError("属性 " + name + " 的值无效: " + e.Message());
    }
}

void TReader::ReadPublished(TPersistent* instance, PPropInfo info)
{
    TStreamValue tag = ReadValue();
    // Class properties are handled before the writable test: objects and collections are read into
    // what the property already holds, and ReadObjectValue checks the setter where one is needed.
    if (info->Kind == tkClass) {
        ReadObjectValue(instance, info, tag);
        return;
    }
    if (!IsWritableProp(info)) throw EReadError("属性 " + info->Name + " 是只读的");
    switch (info->Kind) {
    case tkInteger: case tkInt64: case tkWChar: {
        if (tag != TStreamValue::Int) BadValue();
        int64_t v = ReadSInt();
        // tkInt64 takes the full 64-bit range; tkInteger must fit an int.
        if (info->Kind == tkInteger && (v < INT_MIN || v > INT_MAX)) BadValue();
        if (info->Kind == tkWChar && (v < 0 || v > 0xFFFF)) BadValue();
        info->SetOrd(instance, v);
        return;
    }
    case tkChar:
        if (tag != TStreamValue::Char) BadValue();
        info->SetOrd(instance, ReadByteChecked());
        return;
    case tkEnumeration: {
        int64_t v;
        // Booleans take their True/False tags; any enumeration takes a name, matched without
        // regard to case, or an ordinal within the count of names.
        if (IsBooleanProp(info) && (tag == TStreamValue::False || tag == TStreamValue::True)) {
            v = tag == TStreamValue::True;
        } else if (tag == TStreamValue::Ident) {
            std::string s = ReadStr();
            v = IndexOfName(info->ValueNames, s);
            if (v < 0) throw EReadError("属性 " + info->Name + " 的值 " + s + " 无效");
        } else if (tag == TStreamValue::Int) {
            v = ReadSInt();
            if (v < 0 || v >= int64_t(info->ValueNames.size())) BadValue();
        } else {
            BadValue();
        }
        info->SetOrd(instance, v);
        return;
    }
    case tkSet: {
        if (tag != TStreamValue::Set) BadValue();
        // Need(n) holds since each name takes at least its length byte. With names a, b, c, the
        // stored a and c give bits 0b101; a repeated name sets the same bit again.
        uint64_t n = ReadUInt();
        Need(n);
        uint64_t bits = 0;
        for (uint64_t i = 0; i < n; ++i) {
            std::string s = ReadStr();
            int e = IndexOfName(info->ValueNames, s);
            if (e < 0 || e >= 64) throw EReadError("无效的属性元素: " + s);
            bits |= uint64_t(1) << e;
        }
        info->SetOrd(instance, int64_t(bits));
        return;
    }
    case tkFloat:
        if (tag == TStreamValue::Int)
            info->SetFloat(instance, double(ReadSInt()));
        else if (tag == TStreamValue::Float)
            info->SetFloat(instance, ReadDoubleRaw());
        else
            BadValue();
        return;
    case tkString: case tkLString: case tkWString:
        if (tag != TStreamValue::String) BadValue();
        info->SetStr(instance, ReadStr());
        return;
    case tkVariant:
        // The tag is already read, so the variant is rebuilt from it directly.
        info->SetVar(instance, ReadVariantValue(tag));
        return;
    default:
        BadValue();
    }
}

void TReader::ReadObjectValue(TPersistent* instance, PPropInfo info, TStreamValue tag)
{
    // Only a property whose class descends from TComponent may take a reference.
    bool isComponentClass = info->PropClass && info->PropClass->InheritsFrom(TComponent::StaticClass());
    switch (tag) {
    case TStreamValue::Nil:
        if (!info->SetObj) BadValue();
        info->SetObj(instance, nullptr);
        return;
    case TStreamValue::Ident: {
        std::string path = ReadStr();
        if (!info->SetObj || !isComponentClass) BadValue();
        // Deferred, since the component it names may come later in the stream.
        FState->Fixups.push_back({TWeakRef<TObject>(instance), info, path});
        return;
    }
    case TStreamValue::Object: {
        auto* p = info->GetObj ? DynamicCast<TPersistent>(info->GetObj(instance)) : nullptr;
        // Components and collections have their own tags; an Object value is only a nested
        // property list for a plain persistent object.
        if (!p || p->Is<TComponent>() || p->Is<TCollection>())
            throw EReadError("属性 " + info->Name + " 没有可读入的对象");
        ReadProperties(p);
        return;
    }
    case TStreamValue::Collection: {
        auto* c = info->GetObj ? DynamicCast<TCollection>(info->GetObj(instance)) : nullptr;
        if (!c) throw EReadError("属性 " + info->Name + " 没有可读入的集合");
        ReadCollectionItems(c);
        return;
    }
    default:
        BadValue();
    }
}

void TReader::ReadCollection(TCollection* collection)
{
    ExpectValue(TStreamValue::Collection);
    ReadCollectionItems(collection);
}

void TReader::ReadCollectionItems(TCollection* collection)
{
    TNesting nest(FDepth, [] { Corrupt("对象嵌套过深"); });
    collection->BeginUpdate();
    try {
        // Existing items are cleared, so the stored items replace them; BeginUpdate and EndUpdate
        // stay paired on failure too.
        collection->Clear();
        for (TStreamValue tag = ReadValue(); tag != TStreamValue::End; tag = ReadValue()) {
            if (tag != TStreamValue::Item) BadValue();
            ReadProperties(collection->Add());
        }
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

TComponent* TReader::FindReference(const std::string& path) const
{
    // An empty path gives the root. Each dotted part is looked up among the components of the one
    // found so far, and a missing part gives null, which ends the loop.
    TComponent* c = FRoot;
    size_t start = 0;
    while (c && start < path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        c = c->FindComponent(path.substr(start, dot - start));
        start = dot + 1;
    }
    return c;
}

void TReader::ResolveFixups()
{
    for (const TFixup& f : FState->Fixups) {
        TObject* o = f.Instance.Get();
        if (!o) continue;   // its holder went while reading
        TComponent* target = FindReference(f.Path);
        // A missing target or one of the wrong class fails the whole read, which ReadRootComponent
        // then undoes.
        if (!target)
            throw EReadError("找不到属性 " + f.Info->Name + " 所指的组件 " +
                             (f.Path.empty() ? std::string("(根)") : f.Path));
        if (f.Info->PropClass && !target->InheritsFrom(f.Info->PropClass))
            throw EReadError("无效的属性值: " + f.Path + " 不是 " + f.Info->PropClass->Name);
        f.Info->SetObj(o, target);
    }
}
