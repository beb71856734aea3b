/*
 * Builds, type-checks and evaluates the trees of script expressions. A TfsExpression receives
 * operands, designators, sets and operators in source order and places each by operator priority
 * into a binary tree that hangs under a placeholder root. Finish type-checks the tree with
 * CheckNode, marks the operators that can work on 32-bit integers or Booleans, and swaps eligible
 * ones for templated integer nodes. Evaluation goes down the tree through GetValue, GetInt and
 * GetBool. An integer wider than 32 bits is signalled by EWideOperand and rerouted to the variant
 * operations. Designators walk their steps and call routines, saving the caller's locals when a
 * routine calls itself.
 */
#include "fs_iexpression.h"

#include "Exceptions.h"
#include "fs_common.h"
#include "fs_iansi.h"
#include "fs_iilparser.h"
#include "fs_istatements.h"
#include "fs_itools.h"
#include "fs_xml.h"

#include <cmath>
#include <optional>
#include <typeinfo>

using namespace fs_common;
using namespace fs_itools;
using namespace fs_iinterpreter;

QZ_CLASS_IMPL(TfsExpression, TfsCustomExpression)
QZ_CLASS_IMPL(TfsDesignator, TfsCustomVariable)
QZ_CLASS_IMPL(TfsVariableDesignator, TfsDesignator)
QZ_CLASS_IMPL(TfsStringDesignator, TfsDesignator)
QZ_CLASS_IMPL(TfsArrayDesignator, TfsDesignator)
QZ_CLASS_IMPL(TfsProcCallDesignator, TfsDesignator)
QZ_CLASS_IMPL(TfsSetExpression, TfsCustomVariable)

// ---- nodes ----------------------------------------------------------------------------

namespace {
// The value as a 32-bit integer; an Int64 (or LongWord) or a value beyond
// 32 bits raises EWideOperand with it instead of being cut.
inline int32_t IntOf(const Variant& v)
{
    // A 32-bit integer is taken raw with no conversion.
    const TVarType t = v.VType();
    if (t == varInteger) return int32_t(v.RawInt());
    // The type alone decides here: an Int64 holding 5 still raises, so the variant operations
    // handle it.
    if (t == varInt64 || t == varLongWord) RaiseWideOperand(v);
    // Other types, such as smaller integers, are converted and kept when they fit in 32 bits.
    const int64_t x = v.AsInt64();
    if (x < INT32_MIN || x > INT32_MAX) RaiseWideOperand(v);
    return int32_t(x);
}
inline bool BoolOf(const Variant& v)
{
    // Null and Empty read as false instead of being converted.
    if (v.VType() == varBoolean) return v.RawBool();
    if (v.IsNull() || v.IsEmpty()) return false;
    return v.AsBoolean();
}
}  // namespace

// Defaults for every node: read the variant, then narrow it. Subclasses override these to skip the
// variant.
int32_t TfsExpressionNode::GetInt() { return IntOf(GetValue()); }
bool TfsExpressionNode::GetBool() { return BoolOf(GetValue()); }

namespace {

class TfsOperandNode : public TfsExpressionNode {
public:
    // The static kind follows the constant's variant type. Currency counts as float, and every
    // type not named, Int64 and null included, counts as stInteger.
    explicit TfsOperandNode(const Variant& v) : Value(v)
    {
        TVarType t = v.VType();
        if (t == varBoolean) Kind = stBoolean;
        else if (t == varSingle || t == varDouble || t == varCurrency) Kind = stFloat;
        else if (t == varString || t == varOleStr) Kind = stString;
        else Kind = stInteger;
    }
    Variant GetValue() override { return Value; }
    // A 32-bit constant is returned raw; anything else goes through IntOf, which may raise
    // EWideOperand.
    int32_t GetInt() override { return Value.VType() == varInteger ? int32_t(Value.RawInt()) : IntOf(Value); }
    // True only for a 32-bit integer constant. IsExactInt uses this so that AllIntArgs can pass
    // the argument as a plain integer.
    bool ExactInt() const override { return Value.VType() == varInteger; }
    int Priority() const override { return 0; }
    Variant Value;
};

class TfsDesignatorNode : public TfsExpressionNode {
public:
    explicit TfsDesignatorNode(std::unique_ptr<TfsDesignator> designator) : Designator(std::move(designator))
    {
        // The node takes the designator's static kind and type name so that CheckNode can type the
        // operators above it.
        TfsDesignator* d = Designator.get();
        Kind = d->Kind;
        TypeName = d->TypeName;
        ProcCall = dynamic_cast<TfsProcCallDesignator*>(d);
        if (dynamic_cast<TfsVariableDesignator*>(d)) {
            // A string variable keeps its text in Str rather than in Value (as SavedLocals reads
            // it), so it gets no Direct pointer and is read through GetValue.
            Var = d->LinkedItem;
            // Plain variables and parameters hold their value in Value.
            if ((dynamic_cast<TfsVariable*>(Var) && !dynamic_cast<TfsStringVariable*>(Var)) ||
                dynamic_cast<TfsParamItem*>(Var))
                Direct = &Var->Value;
        }
    }
    Variant GetValue() override
    {
        // Order: the value in place, then the linked item, then the full designator walk.
        if (Direct) return *Direct;
        return Var ? Var->GetValue() : Designator->GetValue();
    }
    int32_t GetInt() override
    {
        // A proc call designator has no Direct pointer, so it takes the call's own integer path,
        // which never builds a variant for 32-bit arguments.
        if (Direct && Direct->VType() == varInteger) return int32_t(Direct->RawInt());
        if (ProcCall) return ProcCall->GetInt();
        return IntOf(GetValue());
    }
    // Points into the variable's or parameter's own Value, so a read sees its current contents
    // without a call.
    const Variant* Direct = nullptr;
    TfsProcCallDesignator* ProcCall = nullptr;   // a call of a script routine
    int Priority() const override { return 0; }
    std::unique_ptr<TfsDesignator> Designator;
    // The designator's linked item, set only for variable designators.
    TfsCustomVariable* Var = nullptr;
};

// A call of a script routine as an operand: its integer result goes
// straight to the operator.
class TfsProcCallNode final : public TfsDesignatorNode {
public:
    using TfsDesignatorNode::TfsDesignatorNode;
    int32_t GetInt() override;
};

class TfsSetNode : public TfsExpressionNode {
public:
    // A set has no static scalar kind, so it is typed stVariant and can only stand as the right
    // operand of IN.
    explicit TfsSetNode(std::unique_ptr<TfsSetExpression> s) : Set(std::move(s)) { Kind = stVariant; }
    Variant GetValue() override { return Set->GetValue(); }
    int Priority() const override { return 0; }
    std::unique_ptr<TfsSetExpression> Set;
};

// Lower numbers bind tighter. The root (9) and a left bracket (8) are never climbed over in
// AddOperator. For a * b + c, the + climbs from b past * (3 >= 2) and stops at the root, so it
// takes a * b as its left operand.
int PriorityOf(TfsOperatorCode op)
{
    switch (op) {
    case ocNone: return 9;
    case ocLeftBracket: return 8;
    case ocRightBracket: return 7;
    case ocLogOr: return 6;
    case ocLogAnd: return 5;
    case ocGreat: case ocLess: case ocLessEq: case ocGreatEq: case ocNonEq: case ocEq: case ocIn: case ocIs:
        return 4;
    case ocPlus: case ocMinus: case ocOr: case ocXor: case ocStrCat: return 3;
    case ocNot: case ocUnMinus: return 1;
    // Codes not listed (*, /, div, mod, and, shl, shr, and the rest) bind at 2.
    default: return 2;
    }
}

class TfsOperatorNode : public TfsExpressionNode {
public:
    explicit TfsOperatorNode(TfsOperatorCode op) : Op(op), FPriority(PriorityOf(op)) {}
    int Priority() const override { return FPriority; }
    Variant GetValue() override;
    int32_t GetInt() override;
    bool GetBool() override;
    // Only the arithmetic operators yield exact 32-bit integers, and only when both operands are
    // typed integer. The division / is excluded.
    bool ExactInt() const override
    {
        return OptimizeInt && (Op == ocPlus || Op == ocMinus || Op == ocMul || Op == ocDivInt || Op == ocMod ||
                               Op == ocUnMinus);
    }
    // Reads both operands (the left one alone for a unary operator) as
    // 32-bit integers into a and b; when either is wider, reads the other
    // as a variant and answers true with the node's value by the variant
    // operations in wide. Each operand is evaluated once.
    bool OperandInts(int32_t& a, int32_t& b, Variant& wide);
    TfsOperatorCode Op;
    // Set by CheckNode when both operands are typed integer, or for unary minus on an integer.
    bool OptimizeInt = false;
    // Set by CheckNode when both operands are typed Boolean; it allows short-circuit evaluation.
    bool OptimizeBool = false;
    // Operands that are plain variables or constants: their values, read
    // in place while they hold integers (a virtual call saved per operand).
    const Variant* LeftValue = nullptr;
    const Variant* RightValue = nullptr;
    void FindOperandValues();
private:
    // Cached from PriorityOf at construction.
    int FPriority;
};

// The operand's value as an integer, read in place when it can be.
inline int32_t OperandInt(const Variant* value, TfsExpressionNode* node)
{
    // A 32-bit value in place is read without a virtual call.
    if (value && value->VType() == varInteger) return int32_t(value->RawInt());
    return node->GetInt();
}

// The same, or false with the operand's value in wide when it is wider than
// 32 bits (read in place without raising where it can be).
inline bool OperandWhole(const Variant* value, TfsExpressionNode* node, int32_t& i, Variant& wide)
{
    // Int64 and LongWord values in place go straight to the variant path, without the cost of
    // raising EWideOperand.
    if (value && (value->VType() == varInt64 || value->VType() == varLongWord)) {
        wide = *value;
        return false;
    }
    // A node whose value is wide raises EWideOperand through IntOf, and that exception carries the
    // value.
    try {
        i = OperandInt(value, node);
        return true;
    } catch (const EWideOperand& e) {
        wide = e.Value;
        return false;
    }
}

// Answers true only when an operand was wide; wide then holds the result. For example, with 2^40 +
// 1 the left operand is wide, so the right one is read as a variant and both go to Compute. For
// unary minus, b is left untouched.
bool TfsOperatorNode::OperandInts(int32_t& a, int32_t& b, Variant& wide)
{
    Variant l, r;
    if (!OperandWhole(LeftValue, Left.get(), a, l)) {
        if (Op == ocUnMinus) wide = VarUnaryOp(l, ::opNegate);
        else wide = fs_iexpression::Compute(Op, l, Right->GetValue());
        return true;
    }
    // Unary minus has no right operand to read.
    if (Op == ocUnMinus) return false;
    if (!OperandWhole(RightValue, Right.get(), b, r)) {
        wide = fs_iexpression::Compute(Op, Variant(a), r);
        return true;
    }
    return false;
}

// Only designator nodes with a Direct pointer and constant nodes yield in-place values; any other
// operand stays null and is read through its node. CheckNode calls this once the operator is known
// to be integer.
void TfsOperatorNode::FindOperandValues()
{
    auto valueOf = [](TfsExpressionNode* n) -> const Variant* {
        if (auto* d = dynamic_cast<TfsDesignatorNode*>(n)) return d->Direct;
        if (auto* o = dynamic_cast<TfsOperandNode*>(n)) return &o->Value;
        return nullptr;
    };
    LeftValue = valueOf(Left.get());
    RightValue = valueOf(Right.get());
}

// The arithmetic runs on unsigned values, so overflow wraps modulo 2^32 instead of being
// undefined: 2147483647 + 1 gives -2147483648.
int32_t TfsOperatorNode::GetInt()
{
    if (!OptimizeInt) return IntOf(GetValue());
    int32_t ia = 0, ib = 0;
    Variant wide;
    // IntOf raises again when the wide result does not fit, so GetValue can pass that result on.
    if (OperandInts(ia, ib, wide)) return IntOf(wide);
    // Negation as 0 - x on unsigned values, so -(-2147483648) wraps to itself.
    if (Op == ocUnMinus) return int32_t(0u - uint32_t(ia));
    uint32_t a = uint32_t(ia), b = uint32_t(ib);
    switch (Op) {
    case ocPlus: return int32_t(a + b);
    case ocMinus: return int32_t(a - b);
    case ocMul: return int32_t(a * b);
    case ocDivInt:
    case ocMod: {
        int32_t x = int32_t(a), y = int32_t(b);
        // A zero divisor raises before any division is made.
        if (y == 0) throw EDivByZero(SDivByZero);
        // -2147483648 div -1 would overflow a signed division, so -1 is handled here: mod gives 0
        // and div gives the wrapped negation.
        if (y == -1) return Op == ocMod ? 0 : int32_t(0u - a);
        return Op == ocDivInt ? x / y : x % y;
    }
    default:
        return IntOf(GetValue());
    }
}

bool TfsOperatorNode::GetBool()
{
    // A range of operator codes; the switch treats any code in it other than the five named as
    // equality.
    if (OptimizeInt && Op >= ocGreat && Op <= ocEq) {
        int32_t a = 0, b = 0;
        Variant wide;
        if (OperandInts(a, b, wide)) return BoolOf(wide);
        switch (Op) {
        case ocGreat: return a > b;
        case ocLess: return a < b;
        case ocLessEq: return a <= b;
        case ocGreatEq: return a >= b;
        case ocNonEq: return a != b;
        default: return a == b;
        }
    }
    if (OptimizeBool) {
        // Short-circuit: the right operand is evaluated only when the left one does not decide the
        // result.
        if (Op == ocAnd || Op == ocLogAnd) return Left->GetBool() && Right->GetBool();
        if (Op == ocOr || Op == ocLogOr) return Left->GetBool() || Right->GetBool();
    }
    return BoolOf(GetValue());
}

// An integer operator of one of the common kinds, one class for each, so
// that a value takes little more than the operation itself. InPlace: both
// operands are integer variables or constants, read in place while they
// hold integers (anything else goes the general way); else each operand is
// read as an integer, in place where it can be.
template <TfsOperatorCode O, bool InPlace> class TfsIntOperatorNode final : public TfsOperatorNode {
public:
    // Takes over the general node's operands and state. The caller then puts this node in the
    // general node's slot, which destroys the emptied original.
    explicit TfsIntOperatorNode(TfsOperatorNode& from) : TfsOperatorNode(O)
    {
        OptimizeInt = from.OptimizeInt;
        OptimizeBool = from.OptimizeBool;
        LeftValue = from.LeftValue;
        RightValue = from.RightValue;
        Kind = from.Kind;
        TypeName = from.TypeName;
        SourcePosition = from.SourcePosition;
        Parent = from.Parent;
        Left = std::move(from.Left);
        Right = std::move(from.Right);
        // The operands' Parent pointers must move to the new node, or a right bracket's climb
        // would reach the destroyed one.
        Left->Parent = Right->Parent = this;
    }
    int32_t GetInt() override
    {
        uint32_t a, b;
        if constexpr (InPlace) {
            // When a value in place holds anything but a 32-bit integer at this moment, the
            // general path handles it.
            if (LeftValue->VType() != varInteger || RightValue->VType() != varInteger) return TfsOperatorNode::GetInt();
            a = uint32_t(LeftValue->RawInt());
            b = uint32_t(RightValue->RawInt());
        } else {
            // No variant is made unless an operand is wider than 32 bits.
            try {
                a = uint32_t(OperandInt(LeftValue, Left.get()));
            } catch (const EWideOperand& e) {
                // A wide left operand: the right one is read as a variant and the combined result
                // is narrowed by IntOf, which raises again when that result is wide too.
                return IntOf(fs_iexpression::Compute(O, e.Value, Right->GetValue()));
            }
            try {
                b = uint32_t(OperandInt(RightValue, Right.get()));
            } catch (const EWideOperand& e) {
                return IntOf(fs_iexpression::Compute(O, Variant(int32_t(a)), e.Value));
            }
        }
        if constexpr (O == ocPlus) return int32_t(a + b);
        else if constexpr (O == ocMinus) return int32_t(a - b);
        else if constexpr (O == ocMul) return int32_t(a * b);
        else return int32_t(Compare(int32_t(a), int32_t(b)));
    }
    bool GetBool() override
    {
        // Arithmetic nodes read as Booleans take the general path.
        if constexpr (O == ocPlus || O == ocMinus || O == ocMul) {
            return TfsOperatorNode::GetBool();
        } else if constexpr (InPlace) {
            if (LeftValue->VType() != varInteger || RightValue->VType() != varInteger) return TfsOperatorNode::GetBool();
            return Compare(int32_t(LeftValue->RawInt()), int32_t(RightValue->RawInt()));
        } else {
            int32_t a;
            try {
                a = OperandInt(LeftValue, Left.get());
            } catch (const EWideOperand& e) {
                return BoolOf(fs_iexpression::Compute(O, e.Value, Right->GetValue()));
            }
            try {
                return Compare(a, OperandInt(RightValue, Right.get()));
            } catch (const EWideOperand& e) {
                return BoolOf(fs_iexpression::Compute(O, Variant(a), e.Value));
            }
        }
    }

private:
    static bool Compare(int32_t a, int32_t b)
    {
        if constexpr (O == ocGreat) return a > b;
        else if constexpr (O == ocLess) return a < b;
        else if constexpr (O == ocLessEq) return a <= b;
        else if constexpr (O == ocGreatEq) return a >= b;
        else if constexpr (O == ocNonEq) return a != b;
        else return a == b;
    }
};

template <TfsOperatorCode O> std::unique_ptr<TfsExpressionNode> MakeIntOperator(TfsOperatorNode& from)
{
    // The in-place form is chosen only when both operands had values in place when the tree was
    // finished.
    if (from.LeftValue && from.RightValue) return std::make_unique<TfsIntOperatorNode<O, true>>(from);
    return std::make_unique<TfsIntOperatorNode<O, false>>(from);
}

// The node in its own integer operator's form where it has one, else null.
std::unique_ptr<TfsExpressionNode> IntOperatorForm(TfsExpressionNode* n)
{
    // The exact type check refuses a node that is already in integer form. The operand check
    // leaves out unary minus, and div and mod have no form.
    auto* op = dynamic_cast<TfsOperatorNode*>(n);
    if (!op || typeid(*op) != typeid(TfsOperatorNode) || !op->OptimizeInt || !op->Left || !op->Right) return nullptr;
    switch (op->Op) {
    case ocPlus: return MakeIntOperator<ocPlus>(*op);
    case ocMinus: return MakeIntOperator<ocMinus>(*op);
    case ocMul: return MakeIntOperator<ocMul>(*op);
    case ocGreat: return MakeIntOperator<ocGreat>(*op);
    case ocLess: return MakeIntOperator<ocLess>(*op);
    case ocLessEq: return MakeIntOperator<ocLessEq>(*op);
    case ocGreatEq: return MakeIntOperator<ocGreatEq>(*op);
    case ocNonEq: return MakeIntOperator<ocNonEq>(*op);
    case ocEq: return MakeIntOperator<ocEq>(*op);
    default: return nullptr;
    }
}

// Puts every node of the finished tree that has one into its integer
// operator's form, operands first. A loop rather than a recursion: a tree
// may be as deep as the longest expression a script holds.
void UseIntOperatorForms(std::unique_ptr<TfsExpressionNode>& root)
{
    // The tree is walked in post-order with an explicit stack. Each slot is a unique_ptr inside
    // its parent, so it stays valid: a node is replaced only after its operands, whose slots live
    // inside it, are done.
    struct Step {
        std::unique_ptr<TfsExpressionNode>* Slot;
        bool OperandsDone;
    };
    std::vector<Step> steps{{&root, false}};
    while (!steps.empty()) {
        const Step st = steps.back();
        steps.pop_back();
        if (!*st.Slot) continue;
        if (!st.OperandsDone) {
            // The node goes back on the stack under its operands, with Left on top, so that the
            // left operand is finished first.
            steps.push_back({st.Slot, true});
            steps.push_back({&(*st.Slot)->Right, false});
            steps.push_back({&(*st.Slot)->Left, false});
        } else if (auto fast = IntOperatorForm(st.Slot->get())) {
            *st.Slot = std::move(fast);
        }
    }
}

Variant TfsOperatorNode::GetValue()
{
    if (OptimizeInt) {
        switch (Op) {
        case ocPlus: case ocMinus: case ocMul: case ocDivInt: case ocMod: case ocUnMinus:
            // 32-bit arithmetic on 32-bit values; a wider one comes with
            // the value the variant operations give.
            try {
                // A wide result raised as EWideOperand comes back as its variant value, so
                // 2147483647 + x with x an Int64 gives the full sum.
                return Variant(GetInt());
            } catch (const EWideOperand& e) {
                return e.Value;
            }
        case ocGreat: case ocLess: case ocLessEq: case ocGreatEq: case ocNonEq: case ocEq:
            return Variant(GetBool());
        default:
            break;
        }
    }
    switch (Op) {
    case ocNone:
        // The placeholder root passes on its operand, or gives Null when it has none.
        return Left ? Left->GetValue() : Null();
    case ocNot:
        return VarUnaryOp(Left->GetValue(), ::opNot);
    case ocUnMinus:
        if (OptimizeInt) return Variant(int32_t(0u - uint32_t(IntOf(Left->GetValue()))));
        return VarUnaryOp(Left->GetValue(), ::opNegate);
    case ocAnd:
    case ocLogAnd:
        // Short-circuit: when the left value decides, that value itself is returned and the right
        // operand is never evaluated.
        if (OptimizeBool) {
            Variant l = Left->GetValue();
            if (!l.AsBoolean()) return l;
            return Right->GetValue();
        }
        break;
    case ocOr:
    case ocLogOr:
        if (OptimizeBool) {
            Variant l = Left->GetValue();
            if (l.AsBoolean()) return l;
            return Right->GetValue();
        }
        break;
    case ocIn: {
        Variant l = Left->GetValue();
        // CheckNode has refused IN unless its right operand is a set node, so the cast holds.
        auto* set = static_cast<TfsSetNode*>(Right.get());
        return Variant(set->Set->Contains(l));
    }
    case ocIs: {
        TObject* obj = VarToObject(Left->GetValue());
        auto* d = static_cast<TfsDesignatorNode*>(Right.get());
        // CheckNode has refused IS unless its right operand is a single-step designator of a class
        // variable.
        auto* cls = dynamic_cast<TfsClassVariable*>(d->Designator->Steps(0)->Ref);
        if (!obj || !cls) return Variant(false);
        // True for an object of the host class or a subclass of it, or for a class the script
        // derives from it.
        return Variant(obj->InheritsFrom(cls->HostClass) ||
                       (cls->Script && cls->Script->ClassInheritsFrom(obj->ClassType(), cls->HostClass)));
    }
    default:
        break;
    }
    Variant l = Left->GetValue();
    Variant r = Right->GetValue();
    if (OptimizeInt) {
        uint32_t a = uint32_t(IntOf(l)), b = uint32_t(IntOf(r));
        switch (Op) {
        case ocGreat: return Variant(int32_t(a) > int32_t(b));
        case ocLess: return Variant(int32_t(a) < int32_t(b));
        case ocLessEq: return Variant(int32_t(a) <= int32_t(b));
        case ocGreatEq: return Variant(int32_t(a) >= int32_t(b));
        case ocNonEq: return Variant(a != b);
        case ocEq: return Variant(a == b);
        case ocPlus: return Variant(int32_t(a + b));
        case ocMinus: return Variant(int32_t(a - b));
        case ocMul: return Variant(int32_t(a * b));
        case ocDivInt:
        case ocMod: {
            int32_t x = int32_t(a), y = int32_t(b);
            if (y == 0) throw EDivByZero(SDivByZero);
            if (y == -1) return Variant(Op == ocMod ? 0 : int32_t(0u - a));
            return Variant(Op == ocDivInt ? x / y : x % y);
        }
        default:
            break;
        }
    }
    // Everything else, including shifts, float division and typed variants, goes through the
    // variant operations.
    return fs_iexpression::Compute(Op, l, r);
}

}  // namespace

namespace {
bool IsText(const Variant& v) { return v.VType() == varString || v.VType() == varOleStr; }
}  // namespace

// Compares two values for the operator op. Texts holding a lone byte are ordered by fs_iansi
// instead.
bool fs_iexpression::CmpOp(const Variant& l, const Variant& r, TVarOp op)
{
    if (IsText(l) && IsText(r) &&
        (fs_iansi::HasLoneByte(l.RawString()) || fs_iansi::HasLoneByte(r.RawString()))) {
        // The order of the bytes, put as the order of an integer and 0.
        return VarCmpOp(Variant(fs_iansi::Compare(l.RawString(), r.RawString())), Variant(0), op);
    }
    // Otherwise the variant comparison decides, for text as for numbers.
    return VarCmpOp(l, r, op);
}

Variant fs_iexpression::Compute(TfsOperatorCode op, const Variant& l, const Variant& r)
{
    switch (op) {
    case ocGreat: return Variant(CmpOp(l, r, opCmpGT));
    case ocLess: return Variant(CmpOp(l, r, opCmpLT));
    case ocLessEq: return Variant(CmpOp(l, r, opCmpLE));
    case ocGreatEq: return Variant(CmpOp(l, r, opCmpGE));
    case ocNonEq: return Variant(CmpOp(l, r, opCmpNE));
    case ocEq: return Variant(CmpOp(l, r, opCmpEQ));
    // Two string values are joined by fs_iansi::Concat. OleStr and mixed operands go to the
    // variant addition, which for numbers adds.
    case ocPlus:
        // Text joins byte to byte: a lone lead byte and the byte after it
        // make one character.
        if (l.VType() == varString && r.VType() == varString)
            return Variant(fs_iansi::Concat(l.RawString(), r.RawString()));
        return VarBinaryOp(l, r, opAdd);
    case ocStrCat:
        // STRCAT turns the right operand into text when the left one is a string, so 'n=' STRCAT 5
        // joins '5'.
        if (l.VType() == varString) return Variant(fs_iansi::Concat(l.RawString(), VarToStr(r)));
        return VarBinaryOp(l, r, opAdd);
    case ocMinus: return VarBinaryOp(l, r, opSubtract);
    case ocOr: case ocLogOr: return VarBinaryOp(l, r, ::opOr);
    case ocXor: return VarBinaryOp(l, r, ::opXor);
    case ocMul: return VarBinaryOp(l, r, opMultiply);
    case ocDivFloat: return VarBinaryOp(l, r, opDivide);
    case ocDivInt: return VarBinaryOp(l, r, opIntDivide);
    case ocMod: return VarBinaryOp(l, r, opModulus);
    case ocAnd: case ocLogAnd: return VarBinaryOp(l, r, ::opAnd);
    case ocShl: return VarBinaryOp(l, r, opShiftLeft);
    case ocShr: return VarBinaryOp(l, r, opShiftRight);
    // Unary and other non-binary codes give Null here.
    default: return Null();
    }
}

// ---- TfsExpression ----------------------------------------------------------------------

TfsExpression::TfsExpression(TfsScript* script) : Script(script)
{
    // The placeholder root's Left receives the whole tree, and its priority of 9 keeps every
    // operator below it. Finish takes the tree out and drops the root.
    FRoot = std::make_unique<TfsOperatorNode>(ocNone);
    FCurrent = FRoot.get();
    // Stays read-only unless Finish finds the tree is a single writable designator.
    IsReadOnly = true;
}

TfsExpression::~TfsExpression() = default;

// Fills the parent's Left first, then its Right.
TfsExpressionNode* TfsExpression::Attach(std::unique_ptr<TfsExpressionNode> node, TfsExpressionNode* parent)
{
    node->Parent = parent;
    TfsExpressionNode* n = node.get();
    (parent->Left ? parent->Right : parent->Left) = std::move(node);
    return n;
}

// Adding a node counts towards the same bound of 20000 as AddOperator. Beyond it,
// Exception(STooComplex) is raised.
void TfsExpression::AddNode(std::unique_ptr<TfsExpressionNode> node)
{
    // The tree is walked recursively: a bound keeps it within the stack.
    if (++FNodeCount > 20000) throw Exception(STooComplex);
    node->SourcePosition = SourcePositionNow;
    // Only an operator with a free operand slot takes the next item; after
    // an operand or a closed bracket one has no place (two operands without
    // an operator between them), and the expression is refused by Finish.
    if (!dynamic_cast<TfsOperatorNode*>(FCurrent) || (FCurrent->Left && FCurrent->Right)) {
        // Only the first stray position is kept, and Finish reports it.
        if (!FStrayOperand) FStrayOperandPos = node->SourcePosition;
        FStrayOperand = true;
        return;
    }
    // The new node becomes current. If it is an operand, the next item must be an operator, since
    // an operand has no free slot for another one.
    FCurrent = Attach(std::move(node), FCurrent);
}

void TfsExpression::AddOperand(const Variant& value) { AddNode(std::make_unique<TfsOperandNode>(value)); }

void TfsExpression::AddDesignator(std::unique_ptr<TfsDesignator> designator)
{
    // A routine call gets its own node so that integer reads go through the call's integer path.
    if (dynamic_cast<TfsProcCallDesignator*>(designator.get()))
        AddNode(std::make_unique<TfsProcCallNode>(std::move(designator)));
    else
        AddNode(std::make_unique<TfsDesignatorNode>(std::move(designator)));
}

void TfsExpression::AddSet(std::unique_ptr<TfsSetExpression> set)
{
    AddNode(std::make_unique<TfsSetNode>(std::move(set)));
}

void TfsExpression::AddOperator(const std::string& text)
{
    // Operator words are matched without regard to case. A single space maps to ocNone, which is
    // ignored, as is unknown text.
    static const std::pair<const char*, TfsOperatorCode> table[] = {
        {" ", ocNone}, {">", ocGreat}, {"<", ocLess}, {"<=", ocLessEq}, {">=", ocGreatEq}, {"<>", ocNonEq},
        {"=", ocEq}, {"+", ocPlus}, {"STRCAT", ocStrCat}, {"-", ocMinus}, {"OR", ocOr}, {"XOR", ocXor},
        {"*", ocMul}, {"/", ocDivFloat}, {"DIV", ocDivInt}, {"MOD", ocMod}, {"AND", ocAnd}, {"SHL", ocShl},
        {"SHR", ocShr}, {"(", ocLeftBracket}, {")", ocRightBracket}, {"NOT", ocNot}, {"UNMINUS", ocUnMinus},
        {"IN", ocIn}, {"IS", ocIs}, {"LAND", ocLogAnd}, {"LOR", ocLogOr}};
    std::string u = Upper(text);
    TfsOperatorCode op = ocNone;
    bool found = false;
    for (auto& e : table)
        if (u == e.first) {
            op = e.second;
            found = true;
            break;
        }
    if (!found || op == ocNone) return;
    // Prefix operators are placed like operands and wait in their Left slot for what follows.
    if (op == ocLeftBracket || op == ocNot || op == ocUnMinus) {
        AddNode(std::make_unique<TfsOperatorNode>(op));
        return;
    }
    // Climbs past every operator and operand (priority 7 or less) to the nearest left bracket (8)
    // or the root (9). An unmatched ) reaches the root and is ignored.
    if (op == ocRightBracket) {
        TfsExpressionNode* n = FCurrent;
        while (n && n->Priority() <= 7) n = n->Parent;
        if (!n || static_cast<TfsOperatorNode*>(n)->Op != ocLeftBracket) return;
        // The bracketed subtree takes the bracket's place; the bracket goes.
        TfsExpressionNode* parent = n->Parent;
        // The bracket's slot in its parent now holds the bracketed subtree. For "()" the slot is
        // left empty and the parent becomes current.
        std::unique_ptr<TfsExpressionNode>& slot = parent->Left.get() == n ? parent->Left : parent->Right;
        std::unique_ptr<TfsExpressionNode> bracket = std::move(slot);
        slot = std::move(bracket->Left);
        TfsExpressionNode* sub = slot.get();
        if (sub) sub->Parent = parent;
        FCurrent = sub ? sub : parent;
        return;
    }
    // Counted like nodes from AddNode.
    if (++FNodeCount > 20000) throw Exception(STooComplex);
    auto node = std::make_unique<TfsOperatorNode>(op);
    node->SourcePosition = SourcePositionNow;
    // Nothing has been added yet, so the operator hangs from the root and takes the items that
    // follow as its operands.
    if (FCurrent == FRoot.get()) {
        FCurrent = Attach(std::move(node), FRoot.get());
        return;
    }
    TfsExpressionNode* from = FCurrent;
    TfsExpressionNode* at = FCurrent;
    // Right after a left bracket, as in "( -" written binary, the operator goes inside the bracket
    // without taking an operand.
    if (!(dynamic_cast<TfsOperatorNode*>(at) && static_cast<TfsOperatorNode*>(at)->Op == ocLeftBracket)) {
        from = at;
        at = at->Parent;
        // Climbs while the new operator binds no tighter than the ancestor, so equal priorities
        // group to the left. With a - b - c, the second - climbs past the first and takes (a - b)
        // as its left operand.
        while (at && node->Priority() >= at->Priority()) {
            from = at;
            at = at->Parent;
        }
    } else {
        from = nullptr;
    }
    // The operand stepped from becomes the new operator's left operand.
    std::unique_ptr<TfsExpressionNode> operand;
    // Moving the operand out empties its slot, and Attach fills the empty one, so the new operator
    // takes exactly the place of the operand it takes over.
    if (from) operand = std::move(at->Left.get() == from ? at->Left : at->Right);
    TfsExpressionNode* added = Attach(std::move(node), at);
    if (operand) {
        operand->Parent = added;
        added->Left = std::move(operand);
    }
    FCurrent = added;
}

namespace {

// The operators whose result is typed Boolean.
bool IsRelational(TfsOperatorCode op)
{
    return op == ocGreat || op == ocLess || op == ocLessEq || op == ocGreatEq || op == ocNonEq || op == ocEq ||
           op == ocIn || op == ocIs;
}

// Gives each node its static type; returns false (and the position) at the
// first type error.
bool CheckNode(TfsExpressionNode* n, TfsScript* script, std::string& errPos, bool& missing)
{
    // Works recursively; the bound of 20000 nodes at parse time limits how deep it goes.
    // Non-operators are already typed by their constructors.
    auto* op = dynamic_cast<TfsOperatorNode*>(n);
    if (!op) return true;
    // An operator whose operand the text left out ("n - 2 +)") would
    // evaluate nothing: the expression is refused.
    const bool unary = op->Op == ocNot || op->Op == ocUnMinus;
    // A binary operator needs both operands and a unary one needs Left, as in "n - 2 +". The
    // missing flag tells this apart from a type error.
    if (!n->Left || (!unary && !n->Right)) {
        missing = true;
        errPos = n->SourcePosition;
        return false;
    }
    // Operands are checked first, so their kinds are known when this operator is typed.
    if (n->Left && !CheckNode(n->Left.get(), script, errPos, missing)) return false;
    if (n->Right && !CheckNode(n->Right.get(), script, errPos, missing)) return false;
    TfsTypeRec L{n->Left ? n->Left->Kind : stVariant, n->Left ? n->Left->TypeName : ""};
    TfsTypeRec R{n->Right ? n->Right->Kind : stVariant, n->Right ? n->Right->TypeName : ""};
    // A constructor's value is an object, so it is compared as a class.
    if (L.Kind == stConstructor) L.Kind = stClass;
    if (R.Kind == stConstructor) R.Kind = stClass;
    const TfsOperatorCode o = op->Op;
    // Both flags rest on static kinds only. A Variant operand keeps the general path even when it
    // holds an integer.
    if (L.Kind == stInteger && R.Kind == stInteger && n->Left && n->Right) op->OptimizeInt = true;
    if (o == ocUnMinus && L.Kind == stInteger) op->OptimizeInt = true;
    if (L.Kind == stBoolean && R.Kind == stBoolean && n->Left && n->Right) op->OptimizeBool = true;
    bool error = false;
    // IN and IS are checked by the shape of their right operand rather than by compatibility of
    // kinds.
    if (o == ocIn) {
        // The right operand of IN must be a set constructor.
        error = !dynamic_cast<TfsSetNode*>(n->Right.get());
    } else if (o == ocIs) {
        auto* d = dynamic_cast<TfsDesignatorNode*>(n->Right.get());
        error = !d || d->Designator->StepCount() != 1 ||
                !dynamic_cast<TfsClassVariable*>(d->Designator->Steps(0)->Ref);
    } else if (!TypesCompatible(L, R, script)) {
        error = true;
    } else if (L.Kind == stBoolean) {
        error = !(o == ocNonEq || o == ocEq || o == ocOr || o == ocXor || o == ocAnd || o == ocNot ||
                  o == ocLogAnd || o == ocLogOr);
    } else if (L.Kind == stChar || L.Kind == stString) {
        error = !(o == ocGreat || o == ocLess || o == ocLessEq || o == ocGreatEq || o == ocNonEq || o == ocEq ||
                  o == ocPlus || o == ocStrCat);
    } else if (L.Kind == stClass || L.Kind == stArray) {
        error = !(o == ocNonEq || o == ocEq);
    }
    if (error) {
        errPos = n->SourcePosition;
        return false;
    }
    // Done after the check, since in-place values are only used by operators marked integer.
    if (op->OptimizeInt) op->FindOperandValues();
    if (o == ocDivFloat) {
        n->Kind = stFloat;   // a division always gives a float
        op->OptimizeInt = false;
    } else if (IsRelational(o)) {
        n->Kind = stBoolean;
    } else if (o != ocNot && o != ocUnMinus &&
               ((L.Kind == stInteger && R.Kind == stFloat) || (L.Kind == stFloat && R.Kind == stInteger))) {
        // Mixed integer and float arithmetic is typed float: 1 + 2.5 is stFloat.
        n->Kind = stFloat;
    } else {
        // Otherwise the result takes the left operand's type. With integer + Variant the result is
        // typed stInteger, though OptimizeInt stays false.
        n->Kind = L.Kind;
        n->TypeName = L.TypeName;
    }
    return true;
}

}  // namespace

// The work runs once. Once FTree holds the tree, a later call answers true at once. No items may
// be added after it, since the root is gone.
bool TfsExpression::Finish(std::string* errorPos)
{
    if (FTree) return true;
    FTree = std::move(FRoot->Left);
    FRoot.reset();
    FCurrent = nullptr;
    // A stray operand fails with its recorded position and counts as a missing operand.
    if (FStrayOperand) {
        FMissingOperand = true;
        if (errorPos) *errorPos = FStrayOperandPos;
        return false;
    }
    // An empty expression is valid: it is typed stVariant and evaluates to Null.
    if (!FTree) {
        Kind = stVariant;
        return true;
    }
    FTree->Parent = nullptr;
    std::string errPos;
    if (!CheckNode(FTree.get(), Script, errPos, FMissingOperand)) {
        // When no node position was recorded, the position at the time of the call is used.
        if (errorPos) *errorPos = errPos.empty() ? SourcePositionNow : errPos;
        return false;
    }
    // Runs after the check, since the integer forms depend on OptimizeInt and the in-place values
    // that it sets.
    UseIntOperatorForms(FTree);
    Kind = FTree->Kind;
    TypeName = FTree->TypeName;
    // Only an expression that is a lone designator can be assigned to, and then only when that
    // designator is writable.
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FTree.get())) IsReadOnly = d->Designator->IsReadOnly;
    return true;
}

Variant TfsExpression::GetValue() { return FTree ? FTree->GetValue() : Null(); }

// True when the tree's root is an integer constant or integer arithmetic over integer operands.
bool TfsExpression::IsExactInt() const { return FTree && FTree->ExactInt(); }

void TfsExpression::SetValue(const Variant& value)
{
    // Assigning to anything read-only is silently ignored.
    if (IsReadOnly) return;
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FTree.get())) d->Designator->SetValue(value);
}

// True only when the whole expression is one literal value.
bool TfsExpression::IsConstant() const { return dynamic_cast<TfsOperandNode*>(FTree.get()) != nullptr; }

// The value in place of a lone constant or plain variable, so a caller can read it without
// evaluating; otherwise null.
const Variant* TfsExpression::DirectValue() const
{
    if (auto* o = dynamic_cast<TfsOperandNode*>(FTree.get())) return &o->Value;
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FTree.get())) return d->Direct;
    return nullptr;
}

TfsCustomVariable* TfsExpression::OperandItem() const
{
    if (auto* d = dynamic_cast<TfsDesignatorNode*>(FTree.get())) return d->Var ? d->Var : d->Designator.get();
    return nullptr;
}

// For v := v op e with op one of + - * /, shrinks the tree to e and answers op's text, so the
// assignment can apply op to v in place. A single space means the tree is unchanged. For example,
// x := x + 1 leaves 1 and answers "+".
std::string TfsExpression::OptimizeAssignment(TfsDesignator* designator)
{
    auto* vd = dynamic_cast<TfsVariableDesignator*>(designator);
    auto* op = dynamic_cast<TfsOperatorNode*>(FTree.get());
    if (!vd || !op) return " ";
    const char* text = op->Op == ocPlus ? "+" : op->Op == ocMinus ? "-" : op->Op == ocMul ? "*"
                     : op->Op == ocDivFloat ? "/" : nullptr;
    if (!text) return " ";
    auto same = [&](TfsExpressionNode* n) {
        auto* d = dynamic_cast<TfsDesignatorNode*>(n);
        // Compares linked items, so the same variable reached by two designators counts as the
        // same.
        return d && d->Var && d->Var == vd->LinkedItem;
    };
    std::unique_ptr<TfsExpressionNode> keep;
    // Only the left form is taken for - and /, since x := e - x is not x - e.
    if (same(op->Left.get())) {
        keep = std::move(op->Right);
    } else if ((op->Op == ocPlus || op->Op == ocMul) && same(op->Right.get()) &&
               (vd->LinkedItem->Kind == stInteger || vd->LinkedItem->Kind == stFloat)) {
        // x := e + x turns around only where + commutes: numbers. Text does
        // not, and a Variant may hold text.
        keep = std::move(op->Left);
    }
    // No match: the tree stays whole.
    if (!keep) return " ";
    keep->Parent = nullptr;
    FTree = std::move(keep);
    Kind = FTree->Kind;
    TypeName = FTree->TypeName;
    return text;
}

// ---- designators --------------------------------------------------------------------------

TfsDesignator::TfsDesignator(TfsScript* script) : TfsCustomVariable("", stVariant, ""), Script(script) {}

TfsDesignator::~TfsDesignator() = default;

// Steps are kept in order, and each one is evaluated on the value of the step before.
TfsDesignatorItem* TfsDesignator::AddStep(TfsCustomVariable* ref, const std::string& pos)
{
    FSteps.push_back(std::make_unique<TfsDesignatorItem>());
    TfsDesignatorItem* item = FSteps.back().get();
    item->Ref = ref;
    item->SourcePosition = pos;
    return item;
}

namespace {
bool IsValueHolder(TfsCustomVariable* v)
{
    return dynamic_cast<TfsVariable*>(v) || dynamic_cast<TfsParamItem*>(v);
}
}  // namespace

// Classifies each step for Evaluate and picks a fast form: 1 for a lone variable, 2 for s[i] on a
// string variable, 3 for an indexed array variable, 4 for a plain routine call, and 0 for none.
void TfsDesignator::Finish()
{
    if (FSteps.empty()) return;
    for (const auto& st : FSteps) {
        if (dynamic_cast<TfsDesignator*>(st->Ref)) st->Kind = TfsDesignatorItem::skDesignator;
        else if (dynamic_cast<TfsProcVariable*>(st->Ref)) st->Kind = TfsDesignatorItem::skProc;
        else if (dynamic_cast<TfsCustomHelper*>(st->Ref)) st->Kind = TfsDesignatorItem::skHelper;
        else st->Kind = TfsDesignatorItem::skPlain;
    }
    TfsCustomVariable* last = FSteps.back()->Ref;
    Kind = last->Kind;
    TypeName = last->TypeName;
    // A constructor step yields an object of the class named by the step before it, so TFoo.Create
    // is typed as TFoo.
    if (Kind == stConstructor) {
        Kind = stClass;
        TypeName = FSteps.size() >= 2 ? FSteps[FSteps.size() - 2]->Ref->TypeName : std::string();
    }
    IsReadOnly = last->IsReadOnly;
    DesignatorKind = 0;
    if (FSteps.size() == 1 && IsValueHolder(last) && FSteps[0]->Args.empty()) {
        DesignatorKind = 1;
    } else if (FSteps.size() == 2 && dynamic_cast<TfsStringVariable*>(FSteps[0]->Ref) &&
               FSteps[0]->Args.empty() && dynamic_cast<TfsStringHelper*>(FSteps[1]->Ref) &&
               FSteps[1]->Args.size() == 1) {
        DesignatorKind = 2;
    } else if (FSteps.size() == 2 && dynamic_cast<TfsVariable*>(FSteps[0]->Ref) &&
               FSteps[0]->Ref->Kind == stArray && FSteps[0]->Args.empty() &&
               dynamic_cast<TfsArrayHelper*>(FSteps[1]->Ref) && !FSteps[1]->Args.empty()) {
        DesignatorKind = 3;
    } else if (FSteps.size() == 1 && dynamic_cast<TfsProcVariable*>(last) && !last->IsMacro &&
               FSteps[0]->Args.size() <= 8) {
        bool anyVar = false;
        for (int j = 0; j < last->Count(); ++j) anyVar = anyVar || last->Params(j)->IsVarParam;
        if (!anyVar) DesignatorKind = 4;
    }
}

// The fast designator takes the steps by swap, which leaves this one empty, so the caller must use
// the result in its place. Null is returned when there is no fast form.
std::unique_ptr<TfsDesignator> TfsDesignator::MakeFastForm()
{
    std::unique_ptr<TfsDesignator> d;
    switch (DesignatorKind) {
    case 1: d = std::make_unique<TfsVariableDesignator>(Script); break;
    case 2: {
        auto sd = std::make_unique<TfsStringDesignator>(Script);
        // Index points at an argument owned by the steps. The swap moves the vector, not the
        // items, so the pointer stays valid.
        sd->Index = FSteps[1]->Args[0].get();
        d = std::move(sd);
        break;
    }
    case 3: d = std::make_unique<TfsArrayDesignator>(Script); break;
    case 4: d = std::make_unique<TfsProcCallDesignator>(Script); break;
    default: return nullptr;
    }
    // The fast forms read their first step's item directly.
    d->LinkedItem = FSteps[0]->Ref;
    d->FSteps.swap(FSteps);
    d->DesignatorKind = DesignatorKind;
    d->Kind = Kind;
    d->TypeName = TypeName;
    d->IsReadOnly = IsReadOnly;
    d->SourcePosition = SourcePosition;
    return d;
}

// Keeps a copy of the parse tree so the designator can be built at run time, for names that cannot
// be resolved when the script is parsed.
void TfsDesignator::SetLateBinding(const TfsXMLItem* element, const std::string& unitName)
{
    FLateBindingTree = std::make_unique<TfsXMLItem>();
    FLateBindingTree->Assign(element);
    FLateUnit = unitName;
}

void TfsDesignator::ResolveLateBinding()
{
    // Built once, on first use. The copy is then dropped and the built designator is reused.
    if (FResolved || !FLateBindingTree) return;
    TfsILParser parser(Script);
    parser.SelectLanguage(Script->SyntaxType());
    parser.RunTimeBuild = true;
    parser.SetBuildContext(nullptr, FLateUnit);
    FResolved = parser.BuildDesignator(FLateBindingTree.get(), Script, 0);
    // The result flag is passed on here and again at each read.
    FResolved->WantsResult = WantsResult;
    FLateBindingTree.reset();
}

Variant TfsDesignator::GetValue() { return Evaluate(nullptr); }

void TfsDesignator::SetValue(const Variant& value) { Evaluate(&value); }

namespace {

// Values of a running routine's locals, kept across a recursive call.
// A few variants on the stack, constructed only as far as they are used.
template <size_t N> class SmallVariants {
public:
    // Up to N variants are built in the inline buffer with placement new, and more go on the heap.
    // The destructor only destroys the inline ones, since the heap array frees itself.
    explicit SmallVariants(size_t n) : FCount(n)
    {
        if (n > N) {
            FHeap.reset(new Variant[n]);
            FData = FHeap.get();
        } else {
            FData = reinterpret_cast<Variant*>(FBuf);
            for (size_t i = 0; i < n; ++i) new (&FData[i]) Variant();
        }
    }
    ~SmallVariants()
    {
        if (FCount <= N)
            for (size_t i = 0; i < FCount; ++i) FData[i].~Variant();
    }
    SmallVariants(const SmallVariants&) = delete;
    SmallVariants& operator=(const SmallVariants&) = delete;
    Variant& operator[](size_t i) { return FData[i]; }
    size_t Count() const { return FCount; }
private:
    alignas(Variant) unsigned char FBuf[N * sizeof(Variant)];
    std::unique_ptr<Variant[]> FHeap;
    Variant* FData;
    size_t FCount;
};

// Saved values of a routine's locals around a recursive call; a few stay
// on the stack. The slots are the routine's own, which stay put.
class SavedLocals {
public:
    // Copies each local's current value: a string local's text from Str, any other local's Value.
    // Locals() must not change size while the copy exists, since FSlots points into it.
    explicit SavedLocals(TfsProcVariable* proc)
    {
        const auto& locals = proc->Locals();
        FSlots = locals.data();
        FCount = locals.size();
        FData = reinterpret_cast<Variant*>(FBuf);
        if (FCount > kInline) SaveMany();
        else
            for (size_t k = 0; k < FCount; ++k) new (&FData[k]) Variant(Saved(FSlots[k]));
    }
    ~SavedLocals()
    {
        if (FCount <= kInline)
            for (size_t k = 0; k < FCount; ++k) FData[k].~Variant();
    }
    SavedLocals(const SavedLocals&) = delete;
    SavedLocals& operator=(const SavedLocals&) = delete;
    // Writes the values back, moving the non-string ones out, so a second Restore would write
    // moved-from values.
    void Restore()
    {
        for (size_t k = 0; k < FCount; ++k) {
            if (FSlots[k].Str) FSlots[k].Str->Str = FData[k].RawString();
            else FSlots[k].Item->Value = std::move(FData[k]);
        }
    }

private:
    static Variant Saved(const TfsProcVariable::LocalSlot& slot)
    {
        if (slot.Str) return Variant(slot.Str->Str);
        return slot.Item->Value;
    }
    [[gnu::noinline]] void SaveMany()
    {
        FHeap.reset(new Variant[FCount]);
        FData = FHeap.get();
        for (size_t k = 0; k < FCount; ++k) FData[k] = Saved(FSlots[k]);
    }
    static constexpr size_t kInline = 4;
    const TfsProcVariable::LocalSlot* FSlots;
    size_t FCount;
    alignas(Variant) unsigned char FBuf[kInline * sizeof(Variant)];
    std::unique_ptr<Variant[]> FHeap;
    Variant* FData;
};

void RestoreLocals(TfsProcVariable*, SavedLocals& saved) { saved.Restore(); }

}  // namespace

// Walks the steps from left to right, carrying the last value in cur and the last item in prev.
// When assign is non-null, the final step is written instead of read, and the result is empty.
Variant TfsDesignator::Evaluate(const Variant* assign)
{
    // A late-bound designator hands the whole read or write to the designator built from it.
    if (FLateBindingTree || FResolved) {
        ResolveLateBinding();
        if (assign) {
            FResolved->SetValue(*assign);
            return Variant();
        }
        FResolved->WantsResult = WantsResult;
        return FResolved->GetValue();
    }
    Variant cur;
    TfsCustomVariable* prev = nullptr;
    const size_t n = FSteps.size();
    for (size_t i = 0; i < n; ++i) {
        TfsDesignatorItem* st = FSteps[i].get();
        TfsCustomVariable* ref = st->Ref;
        const bool last = i + 1 == n;
        // A nested designator step only supplies a value for the steps after it.
        if (st->Kind == TfsDesignatorItem::skDesignator) {
            cur = ref->GetValue();
            prev = ref;
            continue;
        }
        // All arguments are evaluated before any parameter is assigned, so
        // that an argument may call the same routine.
        const size_t na = st->Args.size();
        const size_t np = size_t(ref->Count());
        TfsProcVariable* proc = st->Kind == TfsDesignatorItem::skProc ? static_cast<TfsProcVariable*>(ref) : nullptr;
        // A routine that is already running is called recursively, so the caller's locals must
        // survive the call.
        const bool recursive = proc && proc->IsRunning;
        std::optional<SavedLocals> saved;
        if (na > 0) {
            // Up to 4 argument values are kept on the stack.
            Variant argsLocal[4];
            std::vector<Variant> argsHeap;
            Variant* args = argsLocal;
            if (na > 4) {
                argsHeap.resize(na);
                args = argsHeap.data();
            }
            for (size_t j = 0; j < na; ++j) {
                TfsCustomExpression* a = st->Args[j].get();
                // A macro receives each argument's source text instead of its value.
                if (ref->IsMacro) args[j] = Variant(static_cast<TfsExpression*>(a)->Source);
                else args[j] = a->GetValue();
            }
            // Saved after every argument is evaluated but before any parameter is set, so the
            // caller's values are the ones that come back.
            if (recursive) saved.emplace(proc);
            // Extra arguments beyond the parameter count are dropped, and parameters beyond the
            // arguments are not set here.
            for (size_t j = 0; j < na && j < np; ++j) ref->Params(int(j))->SetValue(args[j]);
        } else if (recursive) {
            saved.emplace(proc);
        }
        TfsCustomHelper* helper = nullptr;
        if (st->Kind == TfsDesignatorItem::skHelper) {
            helper = static_cast<TfsCustomHelper*>(ref);
            // A helper works on the previous step's item and value. The value is cleared after the
            // call so that it is not held on to.
            helper->ParentItem = prev;
            helper->ParentValue = cur;
            helper->Script = Script;
        }
        std::vector<std::pair<size_t, Variant>> outs;
        try {
            if (last && assign) {
                ref->SetValue(*assign);
            } else {
                // Intermediate steps always need their value. Only the last step follows the
                // caller's WantsResult.
                ref->WantsResult = !last || WantsResult;
                cur = ref->GetValue();
            }
            for (size_t j = 0; j < na && j < np; ++j) {
                TfsParamItem* p = ref->Params(int(j));
                // Var parameters are read before the locals are restored, and written to the
                // argument expressions only after, so a restore does not overwrite a caller's
                // variable that was just given its out value.
                if (p->IsVarParam) outs.push_back({j, p->GetValue()});
            }
        } catch (...) {
            // On an error, the helper is cleared and the locals restored before the exception goes
            // on.
            if (helper) helper->ParentValue.Clear();
            if (saved) RestoreLocals(proc, *saved);
            throw;
        }
        if (helper) helper->ParentValue.Clear();
        if (saved) RestoreLocals(proc, *saved);
        for (auto& o : outs) st->Args[o.first]->SetValue(o.second);
        prev = ref;
    }
    return cur;
}

// A routine's run, defined here beside the calls of routines from
// expressions, so that it compiles into them.
void TfsProcVariable::Call()
{
    // Runs the routine's body in its local script. The local script's running and control flags,
    // and the main script's running script, are set for the body and restored by the guard.
    const bool wasRunning = IsRunning;
    IsRunning = true;
    // Worked out on the first call and kept; a negative value means not yet known.
    if (FResultIsPlain < 0 && LinkedItem)
        FResultIsPlain = dynamic_cast<TfsVariable*>(LinkedItem) && !dynamic_cast<TfsStringVariable*>(LinkedItem);
    TfsScript* ls = LocalScript;
    TfsScript* main = MainScript();
    TfsScript* prevRunning = main ? main->RunningScript : nullptr;
    if (main) main->RunningScript = ls;
    // The flags are put back however the body ends; a guard rather than a
    // catch and rethrow, so that an error leaving a deep recursion unwinds
    // once instead of being raised again at every level. A termination
    // stays set while the routine is still running further out (a call of
    // itself ended by it): every level of the recursion stops, not only the
    // innermost one.
    struct Restore {
        TfsProcVariable* Proc;
        TfsScript* Local;
        TfsScript* Main;
        TfsScript* PrevRunning;
        bool WasRunning;
        bool WasLocalRunning;
        void Reset() const
        {
            Local->BreakRequested = Local->ContinueRequested = Local->ExitRequested = false;
            if (!WasRunning) Local->Terminated = false;
        }
        ~Restore()
        {
            Reset();
            Local->IsRunning = WasLocalRunning;
            if (Main) Main->RunningScript = PrevRunning;
            Proc->IsRunning = WasRunning;
        }
    };
    // Captures the states as they were before the call, so the destructor restores them whether
    // the body returns or throws.
    const Restore restore{this, ls, main, prevRunning, wasRunning, ls->IsRunning};
    // Clears any break, continue or exit flags left over before the body runs.
    restore.Reset();
    // A termination that is still set, because an outer level of this routine was stopped, ends
    // this call at once.
    if (ls->Terminated) return;
    ls->IsRunning = true;
    // A body that is a plain list of statements runs without the virtual call.
    TfsStatement* body = ls->MainProgram();
    // The exact type check is cached per body pointer and redone only when the body changes.
    if (body != FBody) {
        FBody = body;
        FBodyIsList = body && typeid(*body) == typeid(TfsStatement);
    }
    if (FBodyIsList) body->ExecuteItems();
    else if (body) body->Execute();
}


namespace {

// Locals of a recursive routine kept as plain integers when all of them hold one.
constexpr size_t kIntLocals = 8;

// Declared ahead so that CallRoutine can fall back to it.
template <class SetParams, class GetResult>
auto CallSavingLocals(TfsProcVariable* proc, bool wantsResult, const SetParams& setParams, const GetResult& result)
    -> decltype(result());

// Runs the routine once setParams has given its parameters their values,
// saving the caller's locals first when the routine is running already, and
// answers what result() reads of the routine's result before they return.
template <class SetParams, class GetResult>
auto CallRoutine(TfsProcVariable* proc, bool wantsResult, const SetParams& setParams, const GetResult& result)
{
    // A routine not yet running has no caller locals to protect.
    if (!proc->IsRunning) {
        setParams();
        proc->WantsResult = wantsResult;
        proc->Run();
        return result();
    }
    // The caller's locals come back however the call ends (a guard, so that
    // an error leaving a deep recursion is not raised again at each level).
    // Locals that all hold integers (the usual recursion over numbers) are
    // kept as plain integers.
    const auto& locals = proc->Locals();
    const size_t n = locals.size();
    // With up to 8 locals that all hold 32-bit integers, the values are kept in a stack array.
    // RestoreInts writes them back when the scope ends, after result() has read the result.
    if (n <= kIntLocals) {
        int32_t ints[kIntLocals];
        size_t k = 0;
        for (; k < n; ++k) {
            const Variant& v = locals[k].Item->Value;
            // Any string local or any non-integer value sends the call to the general save
            // instead.
            if (locals[k].Str || v.VType() != varInteger) break;
            ints[k] = int32_t(v.RawInt());
        }
        if (k == n) {
            struct RestoreInts {
                const TfsProcVariable::LocalSlot* Slots;
                const int32_t* Ints;
                size_t Count;
                ~RestoreInts()
                {
                    for (size_t j = 0; j < Count; ++j) Slots[j].Item->Value = Variant(Ints[j]);
                }
            } restore{locals.data(), ints, n};
            setParams();
            proc->WantsResult = wantsResult;
            proc->Run();
            return result();
        }
    }
    // More locals than fit, or locals of other kinds, are saved as variants.
    return CallSavingLocals(proc, wantsResult, setParams, result);
}

// The same for locals of any kind, saved as variants.
template <class SetParams, class GetResult>
[[gnu::noinline]] auto CallSavingLocals(TfsProcVariable* proc, bool wantsResult, const SetParams& setParams,
                                        const GetResult& result) -> decltype(result())
{
    SavedLocals saved(proc);
    struct Restore {
        SavedLocals& Saved;
        ~Restore() { Saved.Restore(); }
    } restore{saved};
    setParams();
    proc->WantsResult = wantsResult;
    proc->Run();
    return result();
}

// True when each argument is an exact integer expression given to a plain
// Integer parameter, which stores such a value as it comes.
bool AllIntArgs(TfsProcVariable* proc, const std::vector<std::unique_ptr<TfsCustomExpression>>& args)
{
    // Only when each argument has a parameter, and the count fits the fixed arrays, can the
    // integers be written straight into the parameters.
    if (args.empty() || args.size() > TfsProcCallDesignator::kMaxIntArgs || args.size() > size_t(proc->Count())) return false;
    for (size_t j = 0; j < args.size(); ++j) {
        TfsParamItem* p = proc->Params(int(j));
        auto* e = dynamic_cast<TfsExpression*>(args[j].get());
        // The exact type check refuses subclasses of TfsParamItem, which may not store a value as
        // it comes.
        if (typeid(*p) != typeid(TfsParamItem) || p->Kind != stInteger || !e || !e->IsExactInt()) return false;
    }
    return true;
}

}  // namespace

// Worked out on the first call and cached in FIntArgs, where a negative value means not yet known.
// The argument trees and parameter value pointers are kept for direct reads and writes.
void TfsProcCallDesignator::FindIntArgs()
{
    auto* proc = static_cast<TfsProcVariable*>(LinkedItem);
    const auto& args = FSteps[0]->Args;
    FIntArgs = AllIntArgs(proc, args) ? 1 : 0;
    if (!FIntArgs) return;
    FArgCount = args.size();
    for (size_t j = 0; j < FArgCount; ++j) {
        FIntArgTrees[j] = static_cast<TfsExpression*>(args[j].get())->Tree();
        FIntParams[j] = &proc->Params(int(j))->Value;
    }
}

template <class GetResult> auto TfsProcCallDesignator::Call(const GetResult& result)
{
    auto* proc = static_cast<TfsProcVariable*>(LinkedItem);
    if (FIntArgs < 0) FindIntArgs();
    // Every argument is evaluated before any parameter is given its value,
    // so that an argument may call the same routine.
    if (FIntArgs) {
        const size_t na = FArgCount;
        int32_t ints[kMaxIntArgs];
        size_t j = 0;
        try {
            // All arguments are read as integers before any parameter is set.
            for (; j < na; ++j) ints[j] = FIntArgTrees[j]->GetInt();
        } catch (const EWideOperand& e) {
            // An argument wider than 32 bits goes as its value; the ones
            // after it are read as variants.
            Variant values[kMaxIntArgs];
            // The integers already read are kept, and the later arguments are evaluated once each
            // as variants, in order.
            for (size_t k = 0; k < j; ++k) values[k] = Variant(ints[k]);
            values[j] = e.Value;
            for (size_t k = j + 1; k < na; ++k) values[k] = FIntArgTrees[k]->GetValue();
            return CallRoutine(
                proc, WantsResult,
                [&] {
                    for (size_t k = 0; k < na; ++k) proc->Params(int(k))->SetValue(values[k]);
                },
                result);
        }
        return CallRoutine(
            proc, WantsResult,
            [&] {
                // Written into the parameters' values directly, without SetValue.
                for (size_t j = 0; j < na; ++j) *FIntParams[j] = Variant(ints[j]);
            },
            result);
    }
    // Arguments that are not all exact integers take the general path.
    return CallGeneral(result);
}

template <class GetResult> auto TfsProcCallDesignator::CallGeneral(const GetResult& result)
{
    auto* proc = static_cast<TfsProcVariable*>(LinkedItem);
    const auto& argExprs = FSteps[0]->Args;
    const size_t na = argExprs.size();
    // All argument values are evaluated into this buffer before any parameter is set.
    SmallVariants<4> args(na);
    for (size_t j = 0; j < na; ++j) args[j] = argExprs[j]->GetValue();
    return CallRoutine(
        proc, WantsResult,
        [&] {
            for (size_t j = 0; j < na; ++j) proc->Params(int(j))->SetValue(args[j]);
        },
        result);
}

Variant TfsProcCallDesignator::GetValue()
{
    // The result is read before the caller's locals are put back.
    return Call([this] { return static_cast<TfsProcVariable*>(LinkedItem)->Result(); });
}

// Reads the routine's result as an integer, skipping the variant where it can.
int32_t TfsProcCallDesignator::GetInt()
{
    return Call([this] { return static_cast<TfsProcVariable*>(LinkedItem)->ResultInt(); });
}

int32_t TfsProcCallNode::GetInt() { return ProcCall->GetInt(); }

Variant TfsStringDesignator::GetValue()
{
    auto* v = static_cast<TfsStringVariable*>(LinkedItem);
    // The index is read again at each access, so a changed index variable takes effect.
    return Variant(fs_iansi::CharAt(v->Str, Index->GetValue().AsInteger()));
}

void TfsStringDesignator::SetValue(const Variant& value)
{
    auto* v = static_cast<TfsStringVariable*>(LinkedItem);
    int idx = Index->GetValue().AsInteger();
    fs_iansi::PutCharAt(v->Str, idx, VarToStr(value));
}

Variant TfsArrayDesignator::GetValue()
{
    const auto& args = FSteps[1]->Args;
    std::vector<int> idx(args.size());
    // Each index is converted by AsInteger on every read and write.
    for (size_t j = 0; j < args.size(); ++j) idx[j] = args[j]->GetValue().AsInteger();
    return VarArrayGet(LinkedItem->Value, idx);
}

void TfsArrayDesignator::SetValue(const Variant& value)
{
    const auto& args = FSteps[1]->Args;
    std::vector<int> idx(args.size());
    for (size_t j = 0; j < args.size(); ++j) idx[j] = args[j]->GetValue().AsInteger();
    // The value is first converted to the element kind given by the helper step.
    VarArrayPut(LinkedItem->Value, ValueOfKind(FSteps[1]->Ref->Kind, value), idx);
}

// ---- sets ----------------------------------------------------------------------------------------

Variant TfsSetExpression::GetValue()
{
    std::vector<Variant> values;
    // An empty item, which marks a range, is put in the array as 0.
    for (const auto& e : Items) values.push_back(e ? e->GetValue() : Variant(0));
    return VarArrayOf(values);
}

bool TfsSetExpression::Contains(const Variant& value)
{
    for (size_t i = 0; i < Items.size(); ++i) {
        if (!Items[i]) continue;
        // A range is stored as three items: low, empty, high. In [1, 3..5], the value 4 is tested
        // at the item 3, found to lie between 3 and 5, and Contains answers true.
        if (i + 2 < Items.size() && !Items[i + 1] && Items[i + 2]) {
            Variant lo = Items[i]->GetValue(), hi = Items[i + 2]->GetValue();
            if (fs_iexpression::CmpOp(value, lo, opCmpGE) && fs_iexpression::CmpOp(value, hi, opCmpLE)) return true;
            i += 2;
            continue;
        }
        // A single item matches by equality under the same text rules as the comparison operators.
        if (fs_iexpression::CmpOp(value, Items[i]->GetValue(), opCmpEQ)) return true;
    }
    return false;
}
