// The codes of the stock library in one place: the transaction types that
// the system itself names (each also the program code of its rights), the
// program codes that are no type, the status values of STKTRANHD.STATUSSN
// and the messages of the stock classes.
#pragma once

#include <cstdint>

namespace erp::hodrin {

// Transaction types (STKTRANHD.TRANTYPE). Any other text the client passes
// is stored as well and counts by its sign in department sums.
inline constexpr const char* kPurchaseReceipt = "STK010POREV";
inline constexpr const char* kSupplierReturn = "STK011PORTN";
inline constexpr const char* kOrderIssue = "STK020MISS";
inline constexpr const char* kOrderIssueReplacement = "STK020MISSRPL";
inline constexpr const char* kSubcontractIssue = "STK020MISSSO";
inline constexpr const char* kOrderReturn = "STK021RTN1";
inline constexpr const char* kSubcontractReturn = "STK021RTNSO";
inline constexpr const char* kOrderReceipt = "STK022REVMO";
inline constexpr const char* kSubcontractReceipt = "STK022REVSO";
inline constexpr const char* kLending = "STK024LEND";
inline constexpr const char* kTransfer = "STK024MRPL";
inline constexpr const char* kDepartmentBalance = "STK027CLOSE";
inline constexpr const char* kAllDepartmentBalance = "STKCLOSEALL";
inline constexpr const char* kCountDifference = "STKCHECKISS";
inline constexpr const char* kShipment = "STK030SHIP";
inline constexpr const char* kCustomerReturn = "STK031RTN";

// Program codes that are no transaction type.
inline constexpr const char* kProgCount = "STK026CHECK";
inline constexpr const char* kProgAddress = "STK028ADDR";
inline constexpr const char* kProgController = "STK032USER";
inline constexpr const char* kProgPartCost = "STK050PCOST";
inline constexpr const char* kProgShipNote = "STK030SHIPN";
// The close record and the run use the department balance's code; the
// return lines the supplier return's.

// STKTRANHD.STATUSSN.
enum StockStatus : int32_t {
  kStatusGenerated = 0,  // generated, not approved
  kStatusApproved = 1,
  kStatusBooked = 2,     // counted with 1 as booked stock
  kStatusCancelled = 3,
};

// Messages of the stock classes.
enum StockMsg : int32_t {
  kMsgCycle = 10000015,          // a bill of material that contains itself
  kMsgOrderEmpty = 10000024,     // its text only: the order has no approved lines
  kMsgVoidPart = 10000025,       // reported with the text of 20000005
  kMsgVoidPartText = 20000005,
  kMsgDateClosed = 10000112,
  kMsgNeverReceived = 10000115,
};

}  // namespace erp::hodrin
