// GetStatusCaption: panel 2 the status, panel 3 and 5 the labels of who set
// it and when (approval or lock), panel 4 and 6 their values. The labels
// come from the object's own caption catalog; panel 1 is never written.
#include "erp/data/recordset.h"
#include "erp/grid.h"
#include "erp/vb.h"
#include "formatting/formatting.h"
#include "services/system.h"
#include "services/trap.h"

namespace erp::kernwal {
namespace {

enum class Status { Opening, Approved, Locked, Other };  // Approved: approved, cancelled or closed

// Not the exact opposite of Differs: with a Null operand both come out false, so a Null status
// matches no caption and also does not count as different from one.
bool Equal(const Variant& a, const Variant& b) { return vb::Truth(vb::Compare(a, b, vb::Cmp::Eq)); }
bool Differs(const Variant& a, const Variant& b) { return vb::Truth(vb::Compare(a, b, vb::Cmp::Ne)); }

}  // namespace

// Works in two passes inside one trap: the status is first sorted into a kind that picks the
// labels, then the values are written over them. An error midway leaves the panels written so far
// as they are.
void GetStatusCaption(CSystem& s, Object& bar, const Variant& status, const Variant& status_by,
                      const Variant& status_date, int16_t status_sn) {
  ErrState& err = s.error_state();
  Trap(err, 0, [&] {
    // Has to come before captions() is dereferenced.
    s.EnsureCatalogs();
    Object& f = *s.captions();
    auto caption = [&](const char* name) { return f.Get(name); };
    auto panel = [&](int32_t n, const Variant& text) { ui::SetPanelText(bar, n, text); };
    const Variant empty("");

    // A number below 10 decides alone and the text is not compared; the default 10 selects by
    // caption text. So 2 gives Approved, while 7 or -1 gives Other.
    const bool by_number = status_sn < 10;
    Status kind = Status::Other;
    if (by_number) {
      if (status_sn == 0) kind = Status::Opening;
      else if (status_sn >= 1 && status_sn <= 3) kind = Status::Approved;
      else if (status_sn == 4) kind = Status::Locked;
    } else if (Equal(status, caption("StatusOpening"))) {
      kind = Status::Opening;
    } else if (Equal(status, caption("StatusApproved")) || Equal(status, caption("StatusCancel")) ||
               Equal(status, caption("StatusClosed"))) {
      kind = Status::Approved;
    } else if (Equal(status, caption("StatusLock"))) {
      kind = Status::Locked;
    }

    // Opening and Other blank panels 4 and 6; Approved and Locked leave their texts standing until
    // the writes below replace them.
    switch (kind) {
      case Status::Opening:
        panel(3, caption("NameApproveby"));
        panel(5, caption("DateApproved"));
        panel(4, empty);
        panel(6, empty);
        break;
      case Status::Approved:
        panel(3, caption("NameApproveby"));
        panel(5, caption("DateApproved"));
        break;
      case Status::Locked:
        panel(3, caption("NameLockby"));
        panel(5, caption("DateLock"));
        break;
      case Status::Other:
        // A fallback text, replaced by the caller's status further down when StatusBy is filled.
        panel(2, caption("StatusOpening"));
        panel(3, caption("NameApproveby"));
        panel(5, caption("DateApproved"));
        panel(4, empty);
        panel(6, empty);
        break;
    }

    // A Null StatusBy is no different from the empty text.
    const bool has_by = Differs(status_by, empty);
    // By number, 7 is Other yet not opening, so its blanked panels can still be filled below.
    const bool not_opening = by_number ? status_sn != 0 : Differs(status, caption("StatusOpening"));
    if (has_by) panel(2, status);
    if (not_opening && has_by) panel(4, status_by);
    // The date does not depend on StatusBy, unlike panels 2 and 4.
    if (not_opening && vb::IsDate(status_date)) panel(6, Variant(status_date.ToString()));
    err.number = 0;
    return 0;
  });
}

void DescribeFormatting(ClassBuilder<CSystem>& b) {
  // sbar, vStatus, vStatusBy, vStatusDT, StatusSN (default 10).
  b.method("GetStatusCaption", [](CSystem& s, Args& a) {
    // Arguments are converted inside this trap, so an unreadable one ends in the error state.
    Trap(s.error_state(), 0, [&] {
      GetStatusCaption(s, *a[0].ToObject(), a[1], a[2], a[3], a.get(4, Variant(int16_t{10})).ToInteger());
      return 0;
    });
    return Variant();
  });
  b.fails_with(Variant());
  // rs (only its field types are read), HFGrid.
  b.method("FixHFGridNum", [](CSystem& s, Args& a) {
    // Cleared here too, since a failed argument conversion never reaches the clearing in
    // FixHFGridNum.
    s.error_state().Clear();
    Trap(s.error_state(), 0, [&] {
      auto rs = std::dynamic_pointer_cast<data::Recordset>(a[0].ToObject());
      if (!rs) Raise(kErrTypeMismatch);
      FixHFGridNum(s, *rs, *a[1].ToObject());
      return 0;
    });
    return Variant();
  });
  b.fails_with(Variant());
}

}  // namespace erp::kernwal
