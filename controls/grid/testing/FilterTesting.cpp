/*
 * Builds the pieces a filter test needs. The link's constructor gives it an empty criteria object
 * of its own. AddItem appends an item that owns editor properties created from a class.
 * FilterBytes returns the stored bytes of a criteria object, for comparing.
 */
#include "FilterTesting.h"

#include "cxEdit.h"

QZ_CLASS_IMPL(TcxFilterTestCriteria, TcxFilterCriteria)
QZ_CLASS_IMPL(TcxFilterTestLink, TComponent)

TcxFilterTestLink::TcxFilterTestLink(TComponent* AOwner)
    : TComponent(AOwner), FFilter(std::make_unique<TcxFilterTestCriteria>())
{
}

TcxFilterTestLink::~TcxFilterTestLink() = default;

void TcxFilterTestLink::AddItem(const std::string& ACaption, int AID, TClass APropertiesClass,
                                TcxValueTypeClass AValueType)
{
    std::unique_ptr<TcxCustomEditProperties> p;
    // A null class leaves the item without properties, and GetProperties then answers null for it.
    if (APropertiesClass) p.reset(static_cast<TcxCustomEditProperties*>(APropertiesClass->Create(nullptr)));
    FItems.push_back(TItem{ACaption, AID, std::move(p), AValueType});
}

std::string FilterBytes(TcxFilterCriteria* ACriteria)
{
    TStringStream s;
    ACriteria->WriteData(&s);
    return s.DataString();
}
