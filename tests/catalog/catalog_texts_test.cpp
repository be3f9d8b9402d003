// Exact texts of a sample of members in both languages, chosen for trailing
// and doubled blanks, full-width and ASCII punctuation, and members whose
// texts other rows repeat or that share a name across the two classes.
#include <gtest/gtest.h>

#include "catalog_fixture.h"

namespace catalog_test {
namespace {

// One expected row: `english` is the text under the key "Unicode" and `chinese` the one under
// "GB2312". There is no column for "BIG5" because the test expects an empty text there for every
// row, so a contact member, which does answer under that key, cannot be a row here.
struct Sample {
  const char* progid;
  const char* member;
  const char* english;
  const char* chinese;
};

// Texts are compared character for character, so spelling, punctuation and blanks in a row are
// part of the expectation: "Invalidate " must keep its last blank and " Print" its first. OrderBy
// stands here once per class because the English texts agree while the Chinese ones differ, 排序
// against 排序由.
const Sample kSamples[] = {
    {kErrMsg, "Msg10000002", "Fields not match FieldValues!", "字段个数与值个数不匹配!"},
    {kErrMsg, "Msg10000003", "Record not found!", "没有数据!"},
    {kErrMsg, "Msg10000007", "Invalidate ", "无效的"},
    {kErrMsg, "MsgCO100001", "Engigeer Bom haven't this record,can't add it! ", "工程BOM无此记录，不能增加!"},
    {kErrMsg, "Msg10000012", "Engigeer Bom haven't this record,can't add it! ", "工程BOM无此记录，不能增加!"},
    {kErrMsg, "Msg10000016", "Power limited,can't pass!", "权限限制，不可用!"},
    {kErrMsg, "Msg10000019", "This manufacture BOM should be maintenace in <Manufacture Customized BOM>! ",
     "该生产料品BOM须在＜生产选制BOM管理＞中维护!"},
    {kErrMsg, "Msg10000026", "Supplier_no do not catch this  Order ! ", "该供应商没有取得该订单!"},
    {kErrMsg, "Msg10000031", "Issue Quantities more than needed,Are you sure to continue? ",
     "发料数量大于生产单需求数量，确定要保存吗？"},
    {kErrMsg, "Msg10000112", "The date has  been closed,the date must add!",
     "该日期已经月结，交易记录日期必须大于最后月结日期!"},
    {kErrMsg, "Msg10000114", "The part onhand qty is less than ", "仓存数量不足！"},
    {kErrMsg, "Msg20000001", "System time is error,please correct it.", "系统时间有误,请更正。"},
    {kErrMsg, "Msg20000008", "seconds later will be closed.", "秒后关闭。"},
    {kErrMsg, "cmdCancelCaption", "Cancel", "作废"},
    {kErrMsg, "cmdBOMChoose", "SP BOM", "选制BOM"},
    {kErrMsg, "cmdImportCaption", "Import", "导入"},
    {kErrMsg, "ptLevel1", "1.permit to operate Ower's record", "1.允许操作自己的资料"},
    {kErrMsg, "ptLevel7", "7.permit to unapprove record", "7.允许取消批核权限"},
    {kErrMsg, "FindPrompt", "Prompt: Double click list value to return needed", "提示：鼠标双击选定需求行位返回所需值"},
    {kErrMsg, "OrderBy", "Order By", "排序"},
    {kErrMsg, "rptRecordLarge", "Records too large,more than 60000", "记录数量太大,超过了60000条"},
    {kErrMsg, "MsgValueNotDate", "The value of %1 must be a date: %2", "%1 的值必须是日期：%2"},
    {kErrMsg, "MsgNotOneCondition", "The condition must be a single search condition: %1", "条件必须是单一的查询条件：%1"},
    {kCPartF, "SystemProductBy", "Product by", "出品人"},
    {kCPartF, "PartNoRef", "Part_No_Ref", "替换料号"},
    {kCPartF, "TypeOfPO_MRP", "MRP", "MRP"},
    {kCPartF, "OrderBy", "Order By", "排序由"},
    {kCPartF, "NameCheck", "Stocks check", "仓存盘点"},
    {kCPartF, "NameLockby", "Lock_By", "锁定由"},
    {kCPartF, "NamePartCost1", "Half_Good Cost=BOM Cost *(1+", "半成品成本＝原材料成本 *(1＋"},
    {kCPartF, "NamePartCost2", ")+ D_Salary Cost *(1+", ")+ 直接人工成本 *(1+"},
    {kCPartF, "NamePartCost3", "Finish_Good Cost=BOM Cost *(1+", "成品成本＝原材料成本 *(1＋"},
    {kCPartF, "StatusApproved", "Approved", "已审核"},
    {kCPartF, "StatusCancel", "Cancel", "已作废"},
    {kCPartF, "StatusLock", "Locked", "已锁定"},
    {kCPartF, "DateApproved", "Approved_Date", "审核日期"},
    {kCPartF, "ReportPrepare", "Data is preparing,please wait a moment.....", "正在准备数据，请稍候......"},
    {kCPartF, "ReportPrint", " Print", "列印"},
    {kCPartF, "rptMsgRecordLarge", "Report max records is 60000 at a time!",
     "每次最多只能列印60000条记录，请选定范围打印更多!"},
};

// Failures are recorded with EXPECT, so one wrong text does not hide the rows after it; the trace
// names the class and member.
TEST(CatalogTexts, SampleMembersGiveTheirExactTextsInBothLanguages) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(std::string(s.progid) + "." + s.member);
    // Each row gets its own object, so the "BIG5" key set at the end of one row cannot reach the
    // next.
    auto o = Create(s.progid);
    SetLanguage(*o, "Unicode");
    EXPECT_EQ(Text(*o, s.member), s.english);
    SetLanguage(*o, "GB2312");
    EXPECT_EQ(Text(*o, s.member), s.chinese);
    SetLanguage(*o, "BIG5");
    // An empty result here also shows that the Chinese text read just before is not kept after the
    // key changes.
    EXPECT_EQ(Text(*o, s.member), "");
  }
}

// Every row has both texts: an empty cell would surface as a message
// without a description in the business libraries.
TEST(CatalogTexts, EveryMemberHasAnEnglishAndAChineseText) {
  for (const char* progid : {kErrMsg, kCPartF}) {
    auto o = Create(progid);
    // The names come from the object's own member table, so a member added to either class is
    // checked without a change here. The contact members are covered too, as both keys tried must
    // give them a text.
    for (const std::string& m : TextMembers(*o)) {
      SCOPED_TRACE(std::string(progid) + "." + m);
      SetLanguage(*o, "Unicode");
      EXPECT_NE(Text(*o, m), "");
      SetLanguage(*o, "GB2312");
      EXPECT_NE(Text(*o, m), "");
    }
  }
}

// The text read under "Unicode" is the reference for the other two keys, so the test fixes no
// contact detail and goes on passing when one is changed for all languages together.
TEST(CatalogTexts, ContactMembersHaveOneTextForAllThreeLanguages) {
  auto o = Create(kCPartF);
  for (const std::string& m : kContactMembers) {
    SCOPED_TRACE(m);
    SetLanguage(*o, "Unicode");
    std::string text = Text(*o, m);
    // Without this check three empty answers would equal each other and the test would pass.
    EXPECT_NE(text, "");
    SetLanguage(*o, "GB2312");
    EXPECT_EQ(Text(*o, m), text);
    SetLanguage(*o, "BIG5");
    EXPECT_EQ(Text(*o, m), text);
  }
}

}  // namespace
}  // namespace catalog_test
