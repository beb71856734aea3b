/*
 * Tests for the runtime's object model, its set type and its fixed-point currency. Class records
 * expose name, parent and ancestry checks, and a process-wide registry maps names to them
 * case-insensitively for creation by name. Created objects get numeric handles and weak references
 * that stop resolving once the object is freed. The registry is shared between tests: TDog is
 * registered in two of them and unregistered only at the end of the second, so re-registering the
 * same class must stay harmless.
 */
#include "System.h"
#include "Exceptions.h"
#include <gtest/gtest.h>

#include <cmath>

namespace {
// TObject, TAnimal, TDog and TPuppy form one line of descent, and TBird is TDog's sibling under
// TAnimal, so both ancestry and sibling cases can be checked.
class TAnimal : public TObject {
    QZ_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
    QZ_CLASS(TDog, TAnimal)
public:
    // Counts destructor runs across every test; checks compare it before and after a free, so
    // earlier frees do not affect them.
    static int Freed;
    ~TDog() override { ++Freed; }
};
int TDog::Freed = 0;
class TPuppy : public TDog {
    QZ_CLASS(TPuppy, TDog)
};
class TBird : public TAnimal {
    QZ_CLASS(TBird, TAnimal)
};
QZ_CLASS_IMPL(TAnimal, TObject)
QZ_CLASS_IMPL(TDog, TAnimal)
QZ_CLASS_IMPL(TPuppy, TDog)
QZ_CLASS_IMPL(TBird, TAnimal)
}

TEST(ObjectModel, ClassRecordsAndInheritance)
{
    TDog d;
    EXPECT_EQ(d.ClassName(), "TDog");
    EXPECT_EQ(d.ClassParent(), TAnimal::StaticClass());
    EXPECT_TRUE(d.InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
}

// A class inherits from itself and from every ancestor, from nothing else:
// not from a sibling at the same depth, not from a descendant, not from null.
TEST(ObjectModel, InheritsFromOnlyItsOwnLine)
{
    struct Case {
        TClass Cls, Other;
        bool Expected;
    };
    const Case cases[] = {
        {TPuppy::StaticClass(), TPuppy::StaticClass(), true},
        {TPuppy::StaticClass(), TDog::StaticClass(), true},
        {TPuppy::StaticClass(), TAnimal::StaticClass(), true},
        {TPuppy::StaticClass(), TObject::StaticClass(), true},
        {TObject::StaticClass(), TObject::StaticClass(), true},
        {TBird::StaticClass(), TDog::StaticClass(), false},
        {TDog::StaticClass(), TBird::StaticClass(), false},
        {TPuppy::StaticClass(), TBird::StaticClass(), false},
        {TDog::StaticClass(), TPuppy::StaticClass(), false},
        {TObject::StaticClass(), TPuppy::StaticClass(), false},
        {TPuppy::StaticClass(), nullptr, false},
    };
    // On failure, the message names both classes and prints "null" for the null case.
    for (const Case& c : cases)
        EXPECT_EQ(c.Cls->InheritsFrom(c.Other), c.Expected)
            << c.Cls->Name << " from " << (c.Other ? c.Other->Name : "null");
    TPuppy p;
    EXPECT_NE(DynamicCast<TDog>(&p), nullptr);
    EXPECT_EQ(DynamicCast<TBird>(&p), nullptr);
}

TEST(ObjectModel, CreateByNameAndHandles)
{
    RegisterClass(TDog::StaticClass());
    EXPECT_EQ(GetClass("tdog"), TDog::StaticClass());
    EXPECT_THROW(FindClass("TCat"), EClassNotFound);
    TObject* o = FindClass("TDog")->Create();
    ASSERT_NE(o, nullptr);
    // A handle is non-zero and stable for one object, and it resolves under the object's own class
    // or any ancestor.
    uint32_t h = ObjectHandles::HandleOf(o);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(ObjectHandles::HandleOf(o), h);
    EXPECT_EQ(ObjectHandles::Resolve(h, TDog::StaticClass()), o);
    EXPECT_EQ(ObjectHandles::Resolve(h, TAnimal::StaticClass()), o);
    TWeakRef<TObject> w(o);
    int before = TDog::Freed;
    FreeObject(o);
    EXPECT_EQ(TDog::Freed, before + 1);
    EXPECT_EQ(w.Get(), nullptr);
    EXPECT_EQ(ObjectHandles::Resolve(h), nullptr);
    TObject* o2 = FindClass("TDog")->Create();
    // A second object of the same class must get a fresh handle, so a stale handle can never reach
    // a new object.
    EXPECT_NE(ObjectHandles::HandleOf(o2), h);   // never reused
    FreeObject(o2);
}

namespace {
// The pure virtual Area makes TShape abstract, which leaves its Factory null so that Create throws
// instead of constructing.
class TShape : public TObject {
    QZ_CLASS(TShape, TObject)
public:
    virtual double Area() const = 0;
};
class TFlagged : public TObject {
    QZ_CLASS(TFlagged, TObject)
public:
    TFlagged() = default;
    // Flag staying true after Create shows that the default constructor ran, not this one given a
    // converted null owner.
    explicit TFlagged(bool f) : Flag(f) {}
    bool Flag = true;
};
QZ_CLASS_IMPL(TShape, TObject)
QZ_CLASS_IMPL(TFlagged, TObject)
enum TDay { dMon, dTue, dWed, dThu, dFri };
}

TEST(ObjectModel, FactoryChoosesTheRightConstructor)
{
    // A class that is not a component is made without arguments even when a
    // constructor would accept the (null) owner through a conversion.
    TObject* o = TFlagged::StaticClass()->Create();
    EXPECT_TRUE(static_cast<TFlagged*>(o)->Flag);
    FreeObject(o);
    try {
        TShape::StaticClass()->Create();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "不能创建抽象类 TShape 的实例");
    }
    EXPECT_EQ(TShape::StaticClass()->Factory, nullptr);
}

TEST(ObjectModel, SetOperations)
{
    using TDays = TSet<TDay>;
    TDays work{dMon, dTue, dWed};
    TDays late{dWed, dThu};
    EXPECT_TRUE((work + late) == (TDays{dMon, dTue, dWed, dThu}));
    EXPECT_TRUE((work - late) == (TDays{dMon, dTue}));
    EXPECT_TRUE((work * late) == TDays{dWed});
    EXPECT_TRUE(TDays{dTue} <= work);
    EXPECT_FALSE(late <= work);
    // Bit i stands for the enumerator with ordinal i: dMon..dWed gives 0b111, and 0b10010 sets
    // bits 1 and 4, which are dTue and dFri.
    EXPECT_EQ(work.ToInt(), 0b111u);
    EXPECT_TRUE(TDays::FromInt(0b10010) == (TDays{dTue, dFri}));
    EXPECT_TRUE(TDays().Empty());
}

TEST(Currency, ArithmeticAndRounding)
{
    struct Case {
        double in;
        // The amount times 10000, as an integer: 1.5 is 15000.
        int64_t raw;
    };
    // Expected values from golden/currency_cases.pas: halves go to the even
    // neighbour, and a decimal half that the double holds just below or
    // above it rounds that way.
    const Case cases[] = {
        {1.5, 15000},     {0.00005, 0},    {0.00015, 1},        {-0.00015, -1},
        {0.00025, 2},     {0.00035, 4},    {1.00005, 10001},    {123.45675, 1234568},
        {-2.5, -25000},
    };
    // 0.00035 scales to 3.5 and rounds to the even 4, while 123.45675 scales to 1234567.5 and
    // rounds to 1234568.
    for (const Case& c : cases) EXPECT_EQ(Currency::FromDouble(c.in).Value, c.raw) << c.in;
    EXPECT_THROW(Currency::FromDouble(1e20), EOverflow);
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EInvalidOp);

    Currency a = Currency::FromDouble(10.25), b = Currency::FromInt(3);
    EXPECT_EQ((a + b).Value, 132500);
    EXPECT_EQ((a - b).Value, 72500);
    EXPECT_EQ((-a).Value, -102500);
    EXPECT_EQ((a * 4).Value, 410000);
    // Two scaled values are multiplied and rescaled once: 10.25 × 3 = 30.75, which is raw 307500.
    EXPECT_EQ((a * b).Value, 307500);
    EXPECT_EQ((a / b).Value, 34167);   // 3.41666… rounded to four decimals
    EXPECT_THROW(a / Currency(), EZeroDivide);
    Currency c;
    c += a;
    c -= b;
    EXPECT_EQ(c.Value, 72500);
    EXPECT_LT(b, a);
}

namespace other_unit {
// A distinct class with the same name as the outer TDog, used to provoke the registry's name
// clash.
class TDog : public TObject {
    QZ_CLASS(TDog, TObject)
};
QZ_CLASS_IMPL(TDog, TObject)
}

TEST(ObjectModel, RegistryKnowsAncestorsAndRefusesNameClashes)
{
    RegisterClasses({TDog::StaticClass()});
    EXPECT_EQ(GetClass("TAnimal"), TAnimal::StaticClass());
    // Registering TDog also registers its ancestors up to TAnimal, but TObject is not registered
    // by it.
    EXPECT_EQ(GetClass("TObject"), nullptr);
    try {
        RegisterClass(other_unit::TDog::StaticClass());
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_STREQ(e.what(), "名为 TDog 的类已经存在");
    }
    EXPECT_EQ(GetClass("TDog"), TDog::StaticClass());
    RegisterClass(TDog::StaticClass());   // again: no error
    UnRegisterClass(other_unit::TDog::StaticClass());   // not the registered one: no effect
    EXPECT_EQ(GetClass("TDog"), TDog::StaticClass());
    UnRegisterClass(TDog::StaticClass());
    EXPECT_EQ(GetClass("TDog"), nullptr);
    RegisterClass(other_unit::TDog::StaticClass());
    // Once the first TDog is unregistered, the clashing class takes the name, and lookup stays
    // case-insensitive.
    EXPECT_EQ(FindClass("tdog"), other_unit::TDog::StaticClass());
    UnRegisterClass(other_unit::TDog::StaticClass());
}
