/*
 * Implements the designer base: the constructor makes the empty object and selection lists it
 * owns, CreateDesigner builds a window through a class function, and SetModified keeps the
 * report's flag in step.
 */
#include "frxCustomDesigner.h"

#include "Lists.h"
#include "frxClass.h"

QZ_CLASS_IMPL(TfrxCustomDesigner, TForm)

TfrxCustomDesigner::TfrxCustomDesigner(TComponent* owner, TfrxReport* report, bool previewPageMode)
    : TForm(owner), FReport(report), FPreviewPageMode(previewPageMode), FObjects(std::make_unique<TList>()),
      FSelectedObjects(std::make_unique<TList>())
{
}

TfrxCustomDesigner::~TfrxCustomDesigner() = default;

TfrxDesignerClass TfrxCustomDesigner::DesignerClass = nullptr;

TfrxCustomDesigner* TfrxCustomDesigner::CreateDesigner(TComponent* owner, TfrxReport* report, bool previewPageMode,
                                                       TfrxDesignerClass cls)
{
    // With no class given, the recorded DesignerClass is used; if that is also null, no window is
    // made and the result is null.
    if (!cls) cls = DesignerClass;
    return cls ? cls(owner, report, previewPageMode) : nullptr;
}

void TfrxCustomDesigner::SetModified(bool value)
{
    FModified = value;
    if (value && FReport) FReport->Modified = true;
}
