// DBSumLst: sums, averages and counts over every record of a data set,
// kept current while the data set is edited. One pass computes them when
// the set opens or its filter changes; afterwards each edit, insert and
// delete adjusts them by its difference. The producer takes over the data
// set's event handlers and calls the previous ones in turn.
#pragma once

#include "DB.h"

#include <memory>
#include <string>
#include <vector>

enum TGroupOperation { goSum, goAvg, goCount };

class TDBSumListProducer;

class TDBSum : public TCollectionItem {
    QZ_CLASS(TDBSum, TCollectionItem)
public:
    explicit TDBSum(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& v);
    TGroupOperation GroupOperation() const { return FGroupOperation; }
    void SetGroupOperation(TGroupOperation v);
    // Takes part in the computation: a count, or an item naming a field.
    bool TakesPart() const { return FGroupOperation == goCount || !FFieldName.empty(); }
    void Assign(TPersistent* source) override;

    Currency AggregateValue;
    Currency RecordValue;      // the edited record's contribution before the edit
    Variant PrevFieldValue;    // averages: the field's value before the edit
    Currency AvgSum;
    int ValueCount = 0;
    // Used by a delete: the contribution taken off once the delete went through.
    Currency PendingDelete;
    bool PendingDeleteCounted = false;

private:
    std::string FFieldName;
    TGroupOperation FGroupOperation = goSum;
};

class TDBSumCollection : public TCollection {
    QZ_CLASS(TDBSumCollection, TCollection)
public:
    explicit TDBSumCollection(TDBSumListProducer* producer = nullptr);
    ~TDBSumCollection() override;
    TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
    TDBSum* Items(int i) const { return static_cast<TDBSum*>(TCollection::Items(i)); }
    // The first item of that operation over that field (case-insensitive); null when none.
    TDBSum* FindSum(TGroupOperation op, const std::string& fieldName) const;
    TPersistent* GetOwner() const override;
protected:
    void Update(TCollectionItem* item) override;
private:
    TDBSumListProducer* FProducer;
};

class TDBSumListProducer : public TPersistent {
    QZ_CLASS(TDBSumListProducer, TPersistent)
public:
    explicit TDBSumListProducer(TComponent* owner = nullptr);
    ~TDBSumListProducer() override;
    TPersistent* GetOwner() const override { return FOwner; }

    bool Active() const { return FActive; }
    void SetActive(bool v);
    TDataSet* DataSet() const { return FDataSet.Get(); }
    void SetDataSet(TDataSet* v);
    bool ExternalRecalc() const { return FExternalRecalc; }
    void SetExternalRecalc(bool v);
    TDBSumCollection* SumCollection() const { return FSums.get(); }
    bool Hooked() const { return FHooked; }
    bool WorksWhileDesigning() const { return FWorksWhileDesigning; }
    void SetWorksWhileDesigning(bool v) { FWorksWhileDesigning = v; }
    // A data set that cannot number its records gets numbers from a list of
    // its bookmarks in data-set order, kept while it is edited (so the grid
    // can show a proportional scroll bar).
    bool VirtualRecords() const { return FVirtualRecords; }
    void SetVirtualRecords(bool v);
    // The master data set whose scrolling recalculates (found through the
    // data set's published "MasterSource"); null when none.
    TDataSet* MasterDataSet() const { return FMasterDataSet.Get(); }

    // The record numbering the grid uses: the bookmark list's when it is in
    // use, the data set's own otherwise.
    virtual int VirtualRecNo() const;
    virtual void SetVirtualRecNo(int n);
    virtual int VirtualRecordCount() const;
    virtual bool IsVirtuallySequenced() const;
    // The bookmark's index in the list, -1 when absent.
    virtual int FindVirtualBookmark(const TBookmark& b) const;

    void AfterOwnerLoaded();
    // One pass over every record; the data set stays on the record it was on.
    virtual void RecalculateAll();
    virtual void ResetSums();
    void Update();

    TNotifyEvent OnRecalcAll, OnAfterRecalcAll, SumListChanged;

protected:
    virtual void HookDataSetEvents();
    virtual void UnhookDataSetEvents();
    virtual void HandleAfterEdit(TDataSet* ds);
    virtual void HandleAfterInsert(TDataSet* ds);
    virtual void HandleAfterPost(TDataSet* ds);
    virtual void HandleBeforeDelete(TDataSet* ds);
    virtual void HandleAfterDelete(TDataSet* ds);
    virtual void HandleAfterOpen(TDataSet* ds);
    virtual void HandleAfterClose(TDataSet* ds);
    virtual void HandleAfterCancel(TDataSet* ds);
    virtual void HandleAfterScroll(TDataSet* ds);
    virtual void HandleMasterAfterScroll(TDataSet* master);
    bool CanWork() const;
    // The bookmark list numbers the records: the set is not sequenced and
    // virtual records are on while producing.
    bool UsesVirtualRecords() const;
    void Changed();
    // The items that take part in the computation.
    std::vector<TDBSum*> TakingPart() const;

private:
    void StartProduce(bool recalc);
    void StopProduce(bool reset);
    void InsertVirtualBookmark(const TBookmark& b);
    TComponent* FOwner;
    TWeakRef<TDataSet> FDataSet;
    std::unique_ptr<TDBSumCollection> FSums;
    bool FActive = true;
    bool FExternalRecalc = false;
    bool FWorksWhileDesigning = false;
    bool FHooked = false;
    bool FInRecalc = false;
    bool FDeletePending = false;
    bool FVirtualRecords = false;
    // Bookmarks of every record in data-set order; where the last search
    // found one (searches start there); a record inserted before it had a
    // bookmark, placed when posted; the list entry of a record being deleted.
    std::vector<TBookmark> FVirtualBookmarks;
    mutable int FLastFoundIndex = -1;
    bool FInsertedWithoutBookmark = false;
    int FDeletingIndex = -1;
    TWeakRef<TDataSet> FMasterDataSet;
    TDataSetNotifyEvent FMasterAfterScroll;
    std::string FLastFilter;
    bool FLastFiltered = false;
    TDataSetNotifyEvent FAfterEdit, FAfterInsert, FAfterOpen, FAfterPost, FAfterScroll, FBeforeDelete,
        FAfterDelete, FAfterClose, FAfterCancel;
};

// The grid's producer: made inactive, works while designing.
class TDBGridEhSumList : public TDBSumListProducer {
    QZ_CLASS(TDBGridEhSumList, TDBSumListProducer)
public:
    explicit TDBGridEhSumList(TComponent* owner = nullptr);
};
