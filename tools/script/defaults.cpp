// The default members, by class name, so that the script host needs none of
// the data layer's classes (as the printer reads recordsets late-bound).
#include "script/defaults.h"

#include "erp/vb.h"

namespace erp::script {
namespace {

struct DefaultMember {
  const char* class_name;
  const char* member;
  bool takes_args;
};

const DefaultMember kDefaults[] = {
    {"Collection", "Item", true},
    {"Recordset", "Fields", true},
    {"Fields", "Item", true},
    {"Field", "Value", false},
};

}  // namespace

Variant CallDefault(Object& o, Args& args) {
  for (const DefaultMember& d : kDefaults) {
    if (!vb::IEquals(o.ClassName(), d.class_name)) continue;
    if (!d.takes_args && args.size() > 0) Raise(kErrWrongArgs);
    return o.Invoke(d.member, CallKind::Get, args);
  }
  Raise(kErrNoMember);
}

}  // namespace erp::script
