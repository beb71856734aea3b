/*
 * Exercises the published-property runtime against small local classes: two enums registered with
 * their names, a TPen/TThickPen pair used as object-property types, a TBox component with one
 * accessor pair per property kind, and a TBigBox that redeclares Left and adds Depth through a
 * data member. DefineBox and DefineBigBox fill the property lists that QZ_CLASS_IMPL_PROPS
 * registers. Each test then looks properties up by name through GetPropInfo or GetPropList and
 * drives the typed getters and setters, the Variant routines and the stored and default checks.
 * Tests set and read the public F fields directly, both to prepare state and to confirm what a
 * property call changed.
 */
#include "TypInfo.h"
#include "Components.h"
#include "Variants.h"
#include <gtest/gtest.h>

namespace {

// Ordinals run 0 to 5, so alClient reads back as 5 and the type info holds six value names; 6 and
// -1 are the first ordinals outside the range.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The ordinals double as bit positions in a TFontStyles ordinal: fsBold is bit 0 and fsStrikeOut
// bit 3, so {fsItalic} reads as 2 and 9 (0b1001) sets {fsBold, fsStrikeOut}.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
// Names are listed in ordinal order; GetEnumName, GetEnumValue and the set text routines map
// between these names and the values, and TypeInfoOf<TAlign> reports the type name given here.
QZ_ENUM_TYPEINFO(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")
QZ_ENUM_TYPEINFO(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")

class TPen : public TPersistent {
    // Declares no published properties; TPen serves as the declared class of the Pen property, and
    // TThickPen as a descendant that the property accepts.
    QZ_CLASS(TPen, TPersistent)
};
class TThickPen : public TPen {
    QZ_CLASS(TThickPen, TPen)
};

// Fields are public so tests can set up state, and check what a property setter wrote, without
// going through the property layer.
class TBox : public TComponent {
    QZ_CLASS(TBox, TComponent)
public:
    using TComponent::TComponent;
    int Left() const { return FLeft; }
    void SetLeft(int v) { FLeft = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v) { FStyle = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    char Accel() const { return FAccel; }
    void SetAccel(char c) { FAccel = c; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency v) { FPrice = v; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    Variant Value() const { return FValue; }
    void SetValue(const Variant& v) { FValue = v; }
    TPen* Pen() const { return FPen; }
    void SetPen(TPen* p) { FPen = p; }
    // Has no setter, so the Serial property published from it can be read (always 42) but not
    // written.
    int Serial() const { return 42; }
    TBox* Buddy() const { return FBuddy; }
    void SetBuddy(TBox* b) { FBuddy = b; }
    // Stored predicate of Caption: only the exact text "skip" makes IsStoredProp report false.
    bool IsCaptionStored() const { return FCaption != "skip"; }

    // A plain callable field rather than an accessor pair; it is published as a tkMethod property
    // and is also called directly by the event test.
    TNotifyEvent OnClick;
    int FLeft = 0;
    int64_t FBig = 0;
    TAlign FAlign = alNone;
    TFontStyles FStyle;
    bool FVisible = true;
    char FAccel = 0;
    double FRatio = 0;
    Currency FPrice;
    std::string FCaption;
    Variant FValue;
    TPen* FPen = nullptr;
    TBox* FBuddy = nullptr;
    // Has no accessors: the Color property reads and writes this member directly, and its unsigned
    // 32-bit range checks that 0xFF000000 survives the trip through a signed Int64 Variant.
    uint32_t FColor = 0;
};

// A descendant redeclaring an inherited property and adding one through a
// data member.
class TBigBox : public TBox {
    QZ_CLASS(TBigBox, TBox)
public:
    using TBox::TBox;
    // Published through the member pointer only, for both reading and writing.
    int Depth = 0;
};
// The push order becomes the list order after the inherited Name and Tag. The trailing argument,
// where given, is the declared default: Left 0, Align alNone, Style empty, Visible true. Big and
// Accel have none.
void DefineBox(std::vector<TPropInfo>& p)
{
    p.push_back(PublishInt<TBox>("Left", &TBox::Left, &TBox::SetLeft, 0));
    p.push_back(PublishInt<TBox>("Big", &TBox::Big, &TBox::SetBig));
    p.push_back(PublishEnum<TBox>("Align", &TBox::Align, &TBox::SetAlign, alNone));
    // The set's type name is passed explicitly and becomes the reported TypeName.
    p.push_back(PublishSet<TBox>("Style", &TBox::Style, &TBox::SetStyle, TFontStyles{},
                                 "TFontStyles"));
    p.push_back(PublishBool<TBox>("Visible", &TBox::Visible, &TBox::SetVisible, true));
    p.push_back(PublishChar<TBox>("Accel", &TBox::Accel, &TBox::SetAccel));
    p.push_back(PublishFloat<TBox>("Ratio", &TBox::Ratio, &TBox::SetRatio));
    // Same float kind as Ratio; the explicit name Currency replaces Double as the reported
    // TypeName, while values pass through the Currency accessors.
    p.push_back(PublishFloat<TBox>("Price", &TBox::Price, &TBox::SetPrice, "Currency"));
    // StoredBy attaches IsCaptionStored as the predicate that IsStoredProp consults for this
    // property.
    p.push_back(PublishString<TBox>("Caption", &TBox::Caption, &TBox::SetCaption)
                    .StoredBy(StoredWhen(&TBox::IsCaptionStored)));
    p.push_back(PublishVariant<TBox>("Value", &TBox::Value, &TBox::SetValue));
    p.push_back(PublishObject<TBox>("Pen", &TBox::Pen, &TBox::SetPen));
    p.push_back(PublishEvent<TBox>("OnClick", &TBox::OnClick));
    p.push_back(PublishInt<TBox>("Serial", &TBox::Serial));   // read-only
    // The same member pointer is given as both reader and writer.
    p.push_back(PublishInt<TBox>("Color", &TBox::FColor, &TBox::FColor));
    // A property of the class's own type, and one of a descendant's.
    p.push_back(PublishObject<TBox>("Buddy", &TBox::Buddy, &TBox::SetBuddy));
    // The getter's return type, not a stored object, decides PropClass: this lambda always returns
    // null, yet the property reports TBigBox.
    p.push_back(PublishObject<TBox>("Bigger", [](TBox*) -> TBigBox* { return nullptr; }));
}

// Redeclares Left with default 10. GetPropList keeps Left in its inherited slot but uses this
// entry, and appends Depth after everything inherited.
void DefineBigBox(std::vector<TPropInfo>& p)
{
    // Inherited TBox accessors serve for a TBigBox property.
    p.push_back(PublishInt<TBigBox>("Left", &TBox::Left, &TBox::SetLeft, 10));
    p.push_back(PublishInt<TBigBox>("Depth", &TBigBox::Depth, &TBigBox::Depth));
}

// Registers each class with its parent; the two classes that have properties also name the definer
// that fills their list.
QZ_CLASS_IMPL(TPen, TPersistent)
QZ_CLASS_IMPL(TThickPen, TPen)
QZ_CLASS_IMPL_PROPS(TBox, TComponent, DefineBox)
QZ_CLASS_IMPL_PROPS(TBigBox, TBox, DefineBigBox)

std::vector<std::string> Names(const std::vector<PPropInfo>& list)
{
    // Collects names in list order, so whole lists compare in one assertion.
    std::vector<std::string> r;
    for (PPropInfo p : list) r.push_back(p->Name);
    return r;
}

}   // namespace

// TBox lists 18 properties: Name and Tag from TComponent, then the 16 pushed by DefineBox, in push
// order.
TEST(TypInfo, ListsInheritedPropertiesParentsFirst)
{
    EXPECT_EQ(Names(GetPropList(TBox::StaticClass())),
              (std::vector<std::string>{"Name", "Tag", "Left", "Big", "Align", "Style", "Visible",
                                        "Accel", "Ratio", "Price", "Caption", "Value", "Pen",
                                        "OnClick", "Serial", "Color", "Buddy", "Bigger"}));
    // A redeclared property keeps its place and takes the new declaration.
    auto big = GetPropList(TBigBox::StaticClass());
    // 18 inherited entries with Left replaced in place, plus Depth, gives 19.
    EXPECT_EQ(big.size(), 19u);
    // Slot 2 follows Name and Tag, and its Default of 10 shows that the TBigBox declaration won.
    EXPECT_EQ(big[2]->Name, "Left");
    EXPECT_EQ(big[2]->Default, 10);
    EXPECT_EQ(big.back()->Name, "Depth");
}

// Found names are kept by class and name: asked again, in any case, from the
// class or its descendant, each class still answers with its own declaration.
TEST(TypInfo, AClassAndItsDescendantEachFindTheirOwnDeclarationEveryTime)
{
    // Three rounds with three spellings: later lookups must still give each class its own entry,
    // whatever earlier lookups left behind.
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"Left", "left", "LEFT"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(GetPropInfo(TBox::StaticClass(), name)->Default, 0);
            EXPECT_EQ(GetPropInfo(TBigBox::StaticClass(), name)->Default, 10);
            EXPECT_EQ(GetPropInfo(TBigBox::StaticClass(), name)->Name, "Left");
            // Depth exists only on the descendant, so the parent never finds it.
            EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Depth"), nullptr);
            // A null class yields null instead of throwing.
            EXPECT_EQ(GetPropInfo(TClass(nullptr), name), nullptr);
        }
}

TEST(TypInfo, FindsByNameCaseInsensitively)
{
    TBox b;
    // Instance lookups go through the object's class; the spelling only needs to match ignoring
    // case, and the stored Name keeps its declared case.
    ASSERT_NE(GetPropInfo(&b, "caption"), nullptr);
    EXPECT_EQ(GetPropInfo(&b, "CAPTION")->Name, "Caption");
    EXPECT_EQ(GetPropInfo(&b, "Nope"), nullptr);
    // Tag comes from TComponent and is found like the class's own properties.
    EXPECT_TRUE(IsPublishedProp(&b, "tag"));
    EXPECT_FALSE(IsPublishedProp(&b, "Width"));
    EXPECT_EQ(PropType(&b, "Style"), tkSet);
    EXPECT_TRUE(PropIsType(&b, "OnClick", tkMethod));
    // The typed accessors throw EPropertyError for an unknown name, with a message that includes
    // the name.
    try {
        GetOrdProp(&b, "Width");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "属性 Width 不存在");
    }
}

TEST(TypInfo, KindsAndTypeNames)
{
    // Expected kind, type name and writability per property. Visible shows that bool is treated as
    // an enumeration named Boolean, and Name as a string kind under its own type name.
    struct Case {
        const char* prop;
        TTypeKind kind;
        const char* typeName;
        bool writable;
    };
    const Case cases[] = {
        {"Left", tkInteger, "Integer", true},     {"Big", tkInt64, "Int64", true},
        {"Align", tkEnumeration, "TAlign", true}, {"Style", tkSet, "TFontStyles", true},
        {"Visible", tkEnumeration, "Boolean", true}, {"Accel", tkChar, "Char", true},
        {"Ratio", tkFloat, "Double", true},       {"Price", tkFloat, "Currency", true},
        {"Caption", tkLString, "String", true},   {"Value", tkVariant, "Variant", true},
        {"Pen", tkClass, "TPen", true},           {"OnClick", tkMethod, "TNotifyEvent", true},
        {"Serial", tkInteger, "Integer", false},  {"Name", tkLString, "TComponentName", true},
        {"Tag", tkInteger, "Integer", true},
    };
    // Only Serial, published without a setter, is not writable.
    for (const Case& c : cases) {
        PPropInfo p = GetPropInfo(TBox::StaticClass(), c.prop);
        ASSERT_NE(p, nullptr) << c.prop;
        EXPECT_EQ(p->Kind, c.kind) << c.prop;
        EXPECT_EQ(p->TypeName, c.typeName) << c.prop;
        EXPECT_EQ(IsWritableProp(p), c.writable) << c.prop;
    }
    // PropClass follows the getter's pointer type, including the class itself and a descendant.
    EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Pen")->PropClass, TPen::StaticClass());
    EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Buddy")->PropClass, TBox::StaticClass());
    EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Bigger")->PropClass, TBigBox::StaticClass());
    EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Align")->ValueNames.size(), 6u);
}

TEST(TypInfo, TypedRoundTrips)
{
    TBox b;
    // Negative values pass through the ordinal routines unchanged, and the name lookup ignores
    // case.
    SetOrdProp(&b, "Left", -17);
    EXPECT_EQ(b.FLeft, -17);
    EXPECT_EQ(GetOrdProp(&b, "left"), -17);
    // 2^40 exceeds 32 bits, so the Int64 routines must carry it whole.
    SetInt64Prop(&b, "Big", int64_t(1) << 40);
    EXPECT_EQ(GetInt64Prop(&b, "Big"), int64_t(1) << 40);

    // The element name matches ignoring case; reading returns the declared spelling and the
    // ordinal 5.
    SetEnumProp(&b, "Align", "alclient");
    EXPECT_EQ(b.FAlign, alClient);
    EXPECT_EQ(GetEnumProp(&b, "Align"), "alClient");
    EXPECT_EQ(GetOrdProp(&b, "Align"), 5);

    // bool behaves as an enumeration: ordinal 0 reads back as False, and the name True sets it.
    SetOrdProp(&b, "Visible", 0);
    EXPECT_FALSE(b.FVisible);
    EXPECT_EQ(GetEnumProp(&b, "Visible"), "False");
    SetEnumProp(&b, "Visible", "True");
    EXPECT_TRUE(b.FVisible);

    // A char property takes its character code through the ordinal routine.
    SetOrdProp(&b, "Accel", 'K');
    EXPECT_EQ(b.FAccel, 'K');

    SetFloatProp(&b, "Ratio", 2.5);
    EXPECT_DOUBLE_EQ(GetFloatProp(&b, "Ratio"), 2.5);
    // Currency keeps ten-thousandths: 12.34565 is held as 123456, which reads back as 12.3456.
    SetFloatProp(&b, "Price", 12.34565);
    EXPECT_EQ(b.FPrice.Value, 123456);   // rounded to four decimals
    EXPECT_DOUBLE_EQ(GetFloatProp(&b, "Price"), 12.3456);

    // Multi-byte text is stored and returned byte for byte.
    SetStrProp(&b, "Caption", "科目一");
    EXPECT_EQ(GetStrProp(&b, "Caption"), "科目一");

    // The Variant keeps its varInteger type through the property.
    SetVariantProp(&b, "Value", Variant(7));
    EXPECT_EQ(VarType(GetVariantProp(&b, "Value")), varInteger);
    EXPECT_EQ(GetVariantProp(&b, "Value").AsInteger(), 7);
}

TEST(TypInfo, SetsAsText)
{
    TBox b;
    struct Case {
        const char* in;
        TFontStyles expected;
        const char* out;
    };
    // Input may omit brackets, vary case and spacing, repeat elements or be empty. In each case
    // the output is bracketed and in ordinal order, so strike-out then bold reads back as
    // [fsBold,fsStrikeOut].
    const Case cases[] = {
        {"[fsBold,fsItalic]", {fsBold, fsItalic}, "[fsBold,fsItalic]"},
        {"[]", {}, "[]"},
        {"", {}, "[]"},
        {" [ fsstrikeout , FSBOLD ] ", {fsBold, fsStrikeOut}, "[fsBold,fsStrikeOut]"},
        {"fsUnderline", {fsUnderline}, "[fsUnderline]"},
        {"[fsItalic,fsItalic]", {fsItalic}, "[fsItalic]"},
    };
    for (const Case& c : cases) {
        SetSetProp(&b, "Style", c.in);
        EXPECT_TRUE(b.FStyle == c.expected) << c.in;
        EXPECT_EQ(GetSetProp(&b, "Style"), c.out) << c.in;
    }
    // The last case left {fsItalic}; false drops the brackets, and the ordinal is bit 1, value 2.
    EXPECT_EQ(GetSetProp(&b, "Style", false), "fsItalic");
    EXPECT_EQ(GetOrdProp(&b, "Style"), 2);
    // 0b1001 sets bits 0 and 3.
    SetOrdProp(&b, "Style", 0b1001);
    EXPECT_TRUE(b.FStyle == (TFontStyles{fsBold, fsStrikeOut}));

    // A bad element leaves the property as it was.
    try {
        // fsHeavy names no TFontStyle, and the error names it; the check afterwards shows that the
        // parsed fsBold was not applied on its own either.
        SetSetProp(&b, "Style", "[fsBold,fsHeavy]");
        FAIL();
    } catch (const EPropertyConvertError& e) {
        EXPECT_STREQ(e.what(), "无效的属性元素: fsHeavy");
    }
    EXPECT_TRUE(b.FStyle == (TFontStyles{fsBold, fsStrikeOut}));
}

TEST(TypInfo, EnumNamesAndValues)
{
    // TypeInfoOf returns the info registered for TAlign.
    PTypeInfo ti = TypeInfoOf<TAlign>();
    EXPECT_EQ(ti->Name, "TAlign");
    EXPECT_EQ(GetEnumName(ti, alLeft), "alLeft");
    // Ordinals past the last name or below zero give no name instead of throwing.
    EXPECT_EQ(GetEnumName(ti, 6), "");
    EXPECT_EQ(GetEnumName(ti, -1), "");
    EXPECT_EQ(GetEnumValue(ti, "ALRIGHT"), alRight);
    // Lookups ignore case; an unknown name returns -1.
    EXPECT_EQ(GetEnumValue(ti, "alMiddle"), -1);
    // bool has type info too, with true at ordinal 1.
    EXPECT_EQ(GetEnumValue(TypeInfoOf<bool>(), "true"), 1);
    TBox b;
    // An unknown name throws EPropertyConvertError and leaves the field at alNone.
    EXPECT_THROW(SetEnumProp(&b, "Align", "alMiddle"), EPropertyConvertError);
    EXPECT_EQ(b.FAlign, alNone);
}

TEST(TypInfo, ObjectsAndEvents)
{
    TBox b;
    TPen pen;
    TThickPen thick;
    // A descendant of the declared TPen class is accepted.
    SetObjectProp(&b, "Pen", &thick);
    EXPECT_EQ(b.FPen, &thick);
    EXPECT_EQ(GetObjectProp(&b, "Pen"), &thick);
    // With a class argument, the object is returned only when it is of that class; a plain TPen
    // fails the TThickPen filter and yields null.
    EXPECT_EQ(GetObjectProp(&b, "Pen", TThickPen::StaticClass()), &thick);
    SetObjectProp(&b, "Pen", &pen);
    EXPECT_EQ(GetObjectProp(&b, "Pen", TThickPen::StaticClass()), nullptr);
    // An object of another class is refused, not silently ignored.
    TBox other;
    try {
        // A TBox is not a TPen, so the setter throws and the previous pen stays.
        SetObjectProp(&b, "Pen", &other);
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "无效的属性值");
    }
    EXPECT_EQ(b.FPen, &pen);
    // Null clears the reference.
    SetObjectProp(&b, "Pen", nullptr);
    EXPECT_EQ(b.FPen, nullptr);

    // An unassigned event gives an empty value.
    EXPECT_FALSE(GetMethodProp(&b, "OnClick").has_value());
    TObject* sender = nullptr;
    // The handler records its sender, so the test can see which component fired.
    SetMethodProp(&b, "OnClick", TNotifyEvent([&](TObject* s) { sender = s; }));
    ASSERT_TRUE(b.OnClick);
    b.OnClick(&b);
    EXPECT_EQ(sender, &b);
    // Copy a handler from one component to another, as the designer does.
    SetMethodProp(&other, "OnClick", GetMethodProp(&b, "OnClick"));
    // The copied handler is the same callable, so firing it on other records &other.
    other.OnClick(&other);
    EXPECT_EQ(sender, &other);
    // A value that does not hold a TNotifyEvent is refused; an empty value unassigns the event.
    EXPECT_THROW(SetMethodProp(&b, "OnClick", std::any(42)), EPropertyError);
    SetMethodProp(&b, "OnClick", std::any());
    EXPECT_FALSE(b.OnClick);
}

TEST(TypInfo, WrongKindAndReadOnly)
{
    TBox b;
    // Reading a property through the accessor of another kind throws, and the message names the
    // property's actual type.
    try {
        GetStrProp(&b, "Left");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "无效的属性类型: Integer");
    }
    EXPECT_THROW(GetOrdProp(&b, "Caption"), EPropertyError);
    EXPECT_THROW(GetFloatProp(&b, "OnClick"), EPropertyError);
    // GetPropValue refuses event properties as well.
    EXPECT_THROW(GetPropValue(&b, "OnClick"), EPropertyError);
    // Read-only properties can still be read.
    EXPECT_EQ(GetOrdProp(&b, "Serial"), 42);
    try {
        // Writing Serial throws, with a message naming the property.
        SetOrdProp(&b, "Serial", 1);
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "属性 Serial 是只读的");
    }
}

TEST(TypInfo, VariantValuesRoundTrip)
{
    TBox src, dst;
    TPen pen;
    src.FLeft = 5;
    src.FBig = -(int64_t(1) << 35);
    src.FAlign = alBottom;
    src.FStyle = {fsItalic, fsUnderline};
    src.FVisible = false;
    src.FAccel = 'Q';
    src.FRatio = 0.125;
    // Raw value 99995 in ten-thousandths is 9.9995.
    src.FPrice = Currency::FromRaw(99995);
    src.FCaption = "学员";
    src.FValue = Variant("x");
    src.FPen = &pen;

    // By default an enumeration becomes its name; with false it becomes the ordinal, 2 for
    // alBottom.
    EXPECT_EQ(GetPropValue(&src, "Align").AsString(), "alBottom");
    EXPECT_EQ(GetPropValue(&src, "Align", false).AsInteger(), 2);
    // A set becomes its element names joined by commas, without brackets.
    EXPECT_EQ(GetPropValue(&src, "Style").AsString(), "fsItalic,fsUnderline");
    EXPECT_EQ(VarType(GetPropValue(&src, "Visible")), varBoolean);
    EXPECT_EQ(VarType(GetPropValue(&src, "Price")), varCurrency);
    EXPECT_EQ(GetPropValue(&src, "Accel").AsString(), "Q");
    // An object property becomes the Int64 handle that ObjectHandles gives the object, not a raw
    // pointer.
    EXPECT_EQ(GetPropValue(&src, "Pen").AsInt64(), ObjectHandles::HandleOf(&pen));

    // Copy every readable, writable property through Variants.
    for (PPropInfo p : GetPropList(&src))
        if (p->Kind != tkMethod && p->IsWritable() && p->Name != "Name")
            SetPropValue(&dst, p, GetPropValue(&src, p));
    // The loop above skips events and Name, and IsWritable leaves out Serial; every other field
    // must have arrived through its Variant.
    EXPECT_EQ(dst.FLeft, 5);
    EXPECT_EQ(dst.FBig, src.FBig);
    EXPECT_EQ(dst.FAlign, alBottom);
    EXPECT_TRUE(dst.FStyle == src.FStyle);
    EXPECT_FALSE(dst.FVisible);
    EXPECT_EQ(dst.FAccel, 'Q');
    EXPECT_DOUBLE_EQ(dst.FRatio, 0.125);
    EXPECT_EQ(dst.FPrice, src.FPrice);
    EXPECT_EQ(dst.FCaption, "学员");
    EXPECT_EQ(dst.FValue.AsString(), "x");
    // The handle resolved back to the same pen.
    EXPECT_EQ(dst.FPen, &pen);

    // Ordinals are accepted for enumerations and sets; out of range is refused.
    SetPropValue(&dst, "Align", Variant(3));
    // Ordinal 3 is alLeft; 9 lies outside 0 to 5 and is refused.
    EXPECT_EQ(dst.FAlign, alLeft);
    EXPECT_THROW(SetPropValue(&dst, "Align", Variant(9)), EPropertyError);
    // The same holds for the ordinal routines scripts and layouts use; the
    // value stays as it was.
    for (int64_t bad : {int64_t(-1), int64_t(6), int64_t(1) << 40}) {
        // -1 and 6 fall just outside the range, and 2^40 would only land inside it if truncated;
        // each is refused and the field keeps alLeft.
        EXPECT_THROW(SetOrdProp(&dst, "Align", bad), EPropertyError) << bad;
        EXPECT_EQ(dst.FAlign, alLeft) << bad;
    }
    SetOrdProp(&dst, "Align", alClient);
    EXPECT_EQ(dst.FAlign, alClient);
    SetOrdProp(&dst, "Align", alLeft);
    SetOrdProp(&dst, "Visible", -1);   // any non-zero number is True
    EXPECT_TRUE(dst.FVisible);
    SetOrdProp(&dst, "Visible", 0);
    // Ordinal 1 is bit 0, so the set becomes {fsBold}.
    SetPropValue(&dst, "Style", Variant(1));
    EXPECT_TRUE(dst.FStyle == TFontStyles{fsBold});
    // Handle 0 clears the reference.
    SetPropValue(&dst, "Pen", Variant(0));
    EXPECT_EQ(dst.FPen, nullptr);
    // Unsigned 32-bit values keep their value through a Variant.
    SetPropValue(&dst, "Color", Variant::FromInt64(0xFF000000LL));
    // 0xFF000000 is 4278190080, above INT32_MAX; it is stored unsigned and reads back as the same
    // positive Int64.
    EXPECT_EQ(dst.FColor, 0xFF000000u);
    EXPECT_EQ(GetPropValue(&dst, "Color").AsInt64(), 0xFF000000LL);
}

TEST(TypInfo, ObjectHandlesThatNoLongerResolveAreRefused)
{
    TBox b;
    // The handle is taken while the object lives; after FreeObject it no longer resolves.
    auto* pen = new TPen;
    uint32_t h = ObjectHandles::HandleOf(pen);
    FreeObject(pen);
    EXPECT_THROW(SetPropValue(&b, "Pen", Variant::FromInt64(h)), EPropertyError);
    // A negative number is no handle either; neither attempt changes the field.
    EXPECT_THROW(SetPropValue(&b, "Pen", Variant(-3)), EPropertyError);
    EXPECT_EQ(b.FPen, nullptr);
}

TEST(TypInfo, StoredAndDefault)
{
    TBox b;
    struct Case {
        const char* prop;
        bool isDefault;
    };
    // Fresh object: declared defaults hold; properties without one never
    // count as default for ordinals.
    const Case fresh[] = {
        {"Left", true},  {"Big", false},    {"Align", true},   {"Style", true},
        {"Visible", true}, {"Accel", false}, {"Ratio", true},  {"Price", true},
        {"Caption", true}, {"Value", true},  {"Pen", true},    {"OnClick", true},
        {"Tag", true},
    };
    // Ratio and Price count as default at zero although declared without a default, unlike the
    // ordinals Big and Accel.
    for (const Case& c : fresh)
        EXPECT_EQ(IsDefaultPropValue(&b, GetPropInfo(&b, c.prop)), c.isDefault) << c.prop;

    TPen pen;
    b.FLeft = 1;
    b.FAlign = alTop;
    b.FStyle = {fsBold};
    b.FVisible = false;
    b.FRatio = 1;
    b.FCaption = "a";
    // Variant(0) is an assigned value, so unlike the fresh unassigned Variant it is not default.
    b.FValue = Variant(0);
    b.FPen = &pen;
    b.OnClick = [](TObject*) {};
    // Tag is set through TComponent's own setter.
    b.SetTag(3);
    for (const char* prop : {"Left", "Align", "Style", "Visible", "Ratio", "Caption", "Value",
                             "Pen", "OnClick", "Tag"})
        EXPECT_FALSE(IsDefaultPropValue(&b, GetPropInfo(&b, prop))) << prop;

    // Caption "a" passes the predicate; "skip" fails it.
    EXPECT_TRUE(IsStoredProp(&b, "Caption"));
    b.FCaption = "skip";
    EXPECT_FALSE(IsStoredProp(&b, "Caption"));
    // Name reports not stored; Left, with no predicate, reports stored.
    EXPECT_FALSE(IsStoredProp(&b, "Name"));
    EXPECT_TRUE(IsStoredProp(&b, "Left"));
}

TEST(TypInfo, DataMemberProperties)
{
    TBigBox b;
    // Depth goes through the data-member pointer in both directions and is found with any case.
    SetOrdProp(&b, "Depth", 9);
    EXPECT_EQ(b.Depth, 9);
    EXPECT_EQ(GetOrdProp(&b, "depth"), 9);
    // Inherited accessors still work on the descendant.
    SetSetProp(&b, "Style", "[fsUnderline]");
    EXPECT_TRUE(b.FStyle == TFontStyles{fsUnderline});
}

namespace {
// Its definer asks for the property list of its own class while that list is being built.
class TSelfAsking : public TObject {
    QZ_CLASS(TSelfAsking, TObject)
};
void DefineSelfAsking(std::vector<TPropInfo>&)
{
    // Re-enters the lookup for the class under construction; the runtime must detect this instead
    // of recursing.
    GetPropList(TSelfAsking::StaticClass());
}
QZ_CLASS_IMPL_PROPS(TSelfAsking, TObject, DefineSelfAsking)
}

TEST(TypInfo, DefinerAskingForItsOwnPropertiesFailsCleanly)
{
    // An error in the class's own definition, reported rather than recursing.
    EXPECT_THROW(GetPropList(TSelfAsking::StaticClass()), EInvalidOperation);
    // A second lookup, by name, fails the same way rather than returning a half-built list.
    EXPECT_THROW(GetPropInfo(TSelfAsking::StaticClass(), "X"), EInvalidOperation);
}
