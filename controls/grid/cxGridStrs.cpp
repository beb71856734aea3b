/*
 * Defines the grid's user-visible texts as constant records, each pairing an identifier that
 * repeats the constant's own name with its Chinese display text. They cover the delete
 * confirmation caption and prompts, the new-row hint, the empty-filter marker, and the captions of
 * the customization form and its pages, the group-by box and the filter customize button.
 */
#include "cxGridStrs.h"

const TcxResourceStringRec cxSGridDeletingConfirmationCaption{"cxSGridDeletingConfirmationCaption", "确认"};
const TcxResourceStringRec cxSGridDeletingFocusedConfirmationText{"cxSGridDeletingFocusedConfirmationText",
                                                                   "删除记录吗?"};
const TcxResourceStringRec cxSGridDeletingSelectedConfirmationText{"cxSGridDeletingSelectedConfirmationText",
                                                                    "删除所有选中的记录吗?"};
const TcxResourceStringRec cxSGridNewItemRowInfoText{"cxSGridNewItemRowInfoText", "单击此处添加新行"};
const TcxResourceStringRec cxSGridFilterIsEmpty{"cxSGridFilterIsEmpty", "<筛选条件为空>"};
const TcxResourceStringRec cxSGridCustomizationFormCaption{"cxSGridCustomizationFormCaption", "自定义"};
const TcxResourceStringRec cxSGridCustomizationFormColumnsPageCaption{"cxSGridCustomizationFormColumnsPageCaption",
                                                                       "列"};
const TcxResourceStringRec cxSGridGroupByBoxCaption{"cxSGridGroupByBoxCaption",
                                                     "把列标题拖到这里, 按该列分组"};
const TcxResourceStringRec cxSGridFilterCustomizeButtonCaption{"cxSGridFilterCustomizeButtonCaption", "自定义..."};
const TcxResourceStringRec cxSGridCustomizationFormBandsPageCaption{"cxSGridCustomizationFormBandsPageCaption",
                                                                     "列带"};
