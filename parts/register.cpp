// The self-registration entry points of deliverable Brisel: its creatable
// classes by ProgID.
#include "bom/assmbom.h"
#include "detail/detail_lists.h"
#include "erp/registry.h"
#include "explosion/spreadbom.h"
#include "lists/category_color.h"
#include "master/parts.h"
#include "replace/ambomrpl.h"
#include "replace/partref.h"
#include "units/units.h"

// Gathers the eleven classes the deliverable offers into one list, each under the name it is
// registered by, and passes that list function to the registry macro below. A class missing from
// the list is not registered here, even if its code is built in.
static void Classes(erp::ClassList& l) {
  l.Add<erp::brisel::CParts>("CParts");
  l.Add<erp::brisel::CUnits>("CUnits");
  l.Add<erp::brisel::CASSMBOM>("CASSMBOM");
  l.Add<erp::brisel::CCategory>("CCategory");
  l.Add<erp::brisel::CColor>("CColor");
  l.Add<erp::brisel::CPRoutes>("CPRoutes");
  l.Add<erp::brisel::CPartsNote>("CPartsNote");
  l.Add<erp::brisel::CPARTQCNOTE>("CPARTQCNOTE");
  l.Add<erp::brisel::CSPREADBOM>("CSPREADBOM");
  l.Add<erp::brisel::CAMBOMRPL>("CAMBOMRPL");
  l.Add<erp::brisel::CPartRef>("CPartRef");
}

ERP_DELIVERABLE(Brisel, Classes)
