// Tracking: empties the log table LOGFILE for the client's maintenance.
// Not a business object: no language, database kind or user, no shared
// objects; its error properties keep the last failure, also across later
// successful calls. CTrackInfo and CTrkSetting are registered classes
// without members.
#pragma once

#include "erp/error.h"
#include "erp/object.h"

namespace erp::kernwal {

class Tracking : public Dispatchable<Tracking> {
 public:
  static void Describe(ClassBuilder<Tracking>& b);

  // True when LOGFILE was emptied; False with the error kept otherwise, and
  // the log left as it was.
  bool ClearAll();

  Variant connection_string;  // unset: opens with the empty string
  const ErrState& err() const { return err_; }

 private:
  ErrState err_;
};

class CTrackInfo : public Dispatchable<CTrackInfo> {
 public:
  static void Describe(ClassBuilder<CTrackInfo>& b) { b.name("CTrackInfo"); }
};

class CTrkSetting : public Dispatchable<CTrkSetting> {
 public:
  static void Describe(ClassBuilder<CTrkSetting>& b) { b.name("CTrkSetting"); }
};

}  // namespace erp::kernwal
