/*
 * Starts and stops the designer's units as one sequence. A single list, built on the first call to
 * Units, pairs each unit's Initialize with its Finalize, or with nullptr where a unit has nothing
 * to undo. StartUp, ShutDown and Started all act on that one list, so the order written there is
 * the order the sequence holds.
 */
#include "frxDesignerStartup.h"

#include "UnitSequence.h"
#include "frxCodeUtils.h"
#include "frxDesgnEditors.h"
#include "frxDesgnForm.h"
#include "frxEditorDialogs.h"
#include "frxNewItem.h"
#include "frxrcDesgn.h"
#include "frxrcInsp.h"
#include "frxStdWizard.h"

namespace frxDesignerStartup {

namespace {
TUnitSequence& Units()
{
    // Function-local static: the list is built on the first call only, so no unit is touched
    // before StartUp runs.
    static TUnitSequence units{
        {frxrcDesgn::Initialize, nullptr},
        {frxrcInsp::Initialize, nullptr},
        {frxCodeUtils::Initialize, nullptr},
        {frxDesgnEditors::Initialize, nullptr},
        {frxDesgnForm::Initialize, frxDesgnForm::Finalize},
        {frxEditorDialogs::Initialize, frxEditorDialogs::Finalize},
        {frxStdWizard::Initialize, frxStdWizard::Finalize},
        {frxNewItem::Initialize, frxNewItem::Finalize},
    };
    return units;
}
}  // namespace

void StartUp() { Units().StartUp(); }
void ShutDown() { Units().ShutDown(); }
bool Started() { return Units().Started(); }

}  // namespace frxDesignerStartup
