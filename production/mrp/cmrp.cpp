// CMRP as the client sees it: its settings, the two entries step by step,
// the opening both share (calendar, result set, walk list), the progress
// event and the helpers the missions share.
#include "cmrp.h"

#include "contract/date_literal.h"
#include "erp/registry.h"
#include "erp/vb.h"

namespace erp::gantor::mrp {

const char* const kFamilyNames[kFamilies] = {"REQQTY", "ONMO",  "ONORDER", "ONPO",
                                             "ONHAND", "ONREV", "ONPOREV", "ONHANDNET"};

namespace {

constexpr const char* kSelect =
    "SELECT TEMPMRP.*,TEMPMRP2.*,PARTS.PARTNO,PARTS.PARTNM,PARTS.CATEGORYNM,PARTS.COLORNM,PARTS.UNITNM,"
    "PARTS.LEADTIME,PARTS.MTYPESN"
    " FROM (PARTS LEFT JOIN TEMPMRP ON PARTS.PARTNO=TEMPMRP.PARTNO2) LEFT JOIN TEMPMRP2 ON "
    "PARTS.PARTNO=TEMPMRP2.PARTNO3";
constexpr const char* kCalcWhere = " WHERE (PARTS.POTYPESN<>1 OR PARTS.POTYPESN IS NULL)";
constexpr const char* kListWhere = " WHERE PARTS.PARTNO=''";
constexpr const char* kOrder = " ORDER BY PARTS.PARTNO";

// A disconnected recordset of a statement: client side, static,
// batch-optimistic.
std::shared_ptr<data::Recordset> OpenDisconnected(const std::string& sql, const std::shared_ptr<data::Connection>& cn) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->SetCursorType(data::adOpenStatic);
  rs->Open(Variant(sql), Variant(cn), data::adOpenStatic, data::adLockBatchOptimistic, -1);
  rs->SetActiveConnection(nullptr);
  return rs;
}

// The result set, opened as OpenDisconnected opens it (the statement run
// on the connection, its result attached, the recordset disconnected), from
// rows whose addresses the run keeps: the recordset takes them over as they
// are, and rows are never moved or freed while it is open.
std::shared_ptr<data::Recordset> OpenResult(const std::string& sql, Run& r) {
  data::ResultSet result = r.cn->Run(sql);
  auto find = [&](std::string_view name) {
    for (size_t k = 0; k < result.columns.size(); ++k)
      if (contract::KeyEquals(result.columns[k].name, name)) return static_cast<int>(k);
    return -1;
  };
  r.at.partno = find("PARTNO");
  for (int f = 0; f < kFamilies; ++f)
    for (int i = 1; i <= kMaxBuckets; ++i) {
      const int k = find(kFamilyNames[f] + std::to_string(i));
      r.at.bucket[f][i] = k;
      r.at.number[f][i] = k >= 0 && result.columns[k].type == data::adDouble;
    }
  r.rows.reserve(result.rows.size());
  r.row_of.reserve(result.rows.size());
  for (auto& row : result.rows) {
    if (r.at.partno >= 0) r.row_of.emplace(&row[r.at.partno], static_cast<uint32_t>(r.rows.size()));
    r.rows.push_back(row.data());
  }
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(data::adUseClient);
  rs->SetCursorType(data::adOpenStatic);
  if (result.returns_rows()) rs->Attach(std::move(result), r.cn, data::adOpenStatic, data::adLockBatchOptimistic);
  rs->SetActiveConnection(nullptr);
  return rs;
}

// Marks the object busy for one run; a second run started while one is in
// progress (from the progress handler) is refused before it touches
// anything.
struct RunGuard {
  CMRP& o;
  explicit RunGuard(CMRP& obj, Run& run) : o(obj) {
    if (o.run_)
      Raise(kErrInvalidCall, "A planning run is already in progress on this object; it cannot be started again "
                             "until that run returns");
    o.run_ = &run;
  }
  ~RunGuard() { o.run_ = nullptr; }
};

}  // namespace

void Advance(data::Recordset& rs) {
  if (rs.RecordCount() == 0) return;  // the walk deleted the last row: EOF stands
  rs.MoveNext();
}

Columns::Columns(data::Recordset& rs) {
  partno = &rs.Field("PARTNO");
  partnm = &rs.Field("PARTNM");
  categorynm = &rs.Field("CATEGORYNM");
  colornm = &rs.Field("COLORNM");
  unitnm = &rs.Field("UNITNM");
  leadtime = &rs.Field("LEADTIME");
  mtypesn = &rs.Field("MTYPESN");
  bomlevel = &rs.Field("BOMLEVEL");
  for (int f = 0; f < kFamilies; ++f) {
    bucket[f][0] = nullptr;
    for (int i = 1; i <= kMaxBuckets; ++i) bucket[f][i] = &rs.Field(kFamilyNames[f] + std::to_string(i));
  }
}

bool CMRP::Open(bool calc) {
  Run& r = *run_;
  r.cn = std::make_shared<data::Connection>();
  InitOnce();
  r.database_kind = system_database;
  r.level_limit = 10000;
  if (calc) r.cn->SetCommandTimeout(0);
  else r.cn->SetConnectionTimeout(0);
  r.cn->Open(connection_string, "", "", -1);
  if (!row_by_row) {
    // The fast path reads its inputs by a handful of set queries inside one
    // read transaction, ended with the connection; nothing is written.
    r.cn->BeginSnapshot();
  }

  const int weeks = HorizonWeeks(mrp_from_date, mrp_to_date);
  if (weeks < 1) {
    err.Set(-1, "Init date is not valid!");
    return false;
  }
  r.cal = MakeCalendar(mrp_from_date, weeks, [] { DoEvents(); });

  r.rs = OpenResult(std::string(kSelect) + (calc ? kCalcWhere : "") + kOrder, r);
  if (!calc) r.wanted_list = OpenDisconnected(std::string(kSelect) + kListWhere + kOrder, r.cn);
  r.cols = std::make_unique<Columns>(*r.rs);
  if (r.rs->RecordCount() <= 0) {
    err.Set(1, "No parts list!");
    return false;
  }
  return true;
}

// The frame both entries run in: the run's state for the steps, cleared
// errors, the opened part list on its first row, and the trap that ends a
// failed run with Nothing.
template <class Steps>
Variant CMRP::Planned(bool calc, Steps steps) {
  Run run;
  RunGuard guard(*this, run);
  err.Clear();
  try {
    if (!Open(calc)) return Variant(ObjectPtr());
    run.rs->MoveFirst();
    return steps(run, *run.rs);
  } catch (...) {
    err.SetFromCurrentException();
    part_no_recordset = Variant(ObjectPtr());
    return Variant(ObjectPtr());
  }
}

Variant CMRP::CalcMRP() {
  return Planned(true, [this](Run& run, data::Recordset& rs) {
    rs.SetSort("PARTNO");
    if (row_by_row || !FastLevels(true)) WalkLevels(true);

    rs.MoveFirst();
    rs.SetSort("BOMLEVEL");
    rs.MoveFirst();
    if (row_by_row) GatherDemandSupply();
    else FastGather();
    if (err.failed()) return Variant(ObjectPtr());
    rs.MoveFirst();
    if (row_by_row) Explosion();
    else FastExplosion();
    if (err.failed()) return Variant(ObjectPtr());
    RoundAndProject(true);
    run.cn->Close();
    part_no_recordset = Variant(ObjectPtr());
    return Variant(run.rs);
  });
}

Variant CMRP::CheckMRP(const std::string& part_no, const Variant& wanted_parts) {
  return Planned(false, [&](Run& run, data::Recordset& rs) {
    run.wanted = part_no;
    run.list_mode = part_no.empty();
    if (run.list_mode) {
      if (wanted_parts.IsMissing() || wanted_parts.IsEmpty() || wanted_parts.IsNull()) Raise(kErrObjectNotSet);
      auto given = std::dynamic_pointer_cast<data::Recordset>(wanted_parts.ToObject());
      if (!given) Raise(kErrTypeMismatch);
      run.lookup = given->Clone(data::adLockUnspecified);
      data::Recordset& from = *run.lookup;
      data::Recordset& to = *run.wanted_list;
      if (from.RecordCount() > 0) {
        const char* names[] = {"PARTNO", "PARTNM", "CATEGORYNM", "COLORNM", "UNITNM"};
        data::Field* src[5];
        data::Field* dst[5];
        for (int k = 0; k < 5; ++k) {
          src[k] = &from.Field(names[k]);
          dst[k] = &to.Field(names[k]);
        }
        for (from.MoveFirst(); !from.EOF(); from.MoveNext()) {
          to.AddNew();
          for (int k = 0; k < 5; ++k) {
            const Variant& v = src[k]->Value();
            dst[k]->SetValue(Variant(v.IsNull() ? std::string() : v.ToString()));
          }
          DoEvents();
        }
        to.SetSort("PARTNO");
        to.MoveFirst();
      }
    }
    rs.SetSort("PARTNO");

    if (row_by_row || !FastLevels(false)) WalkLevels(false);

    if (rs.RecordCount() > 0) {
      rs.SetSort("BOMLEVEL");
      rs.MoveFirst();
      if (row_by_row) GatherDemandSupply();
      else FastGather();
    }
    // A failed walk ends the run here, also when no row is left.
    if (err.failed()) return Variant(ObjectPtr());
    if (rs.RecordCount() > 0) rs.MoveFirst();
    if (row_by_row) Explosion();
    else FastExplosion();
    if (err.failed()) return Variant(ObjectPtr());
    if (rs.RecordCount() > 0) CleanUp();
    if (rs.RecordCount() > 0) RoundAndProject(false);
    if (run.list_mode && run.wanted_list->RecordCount() > 0) {
      ListResult();
      run.rs->Close();
      run.cn->Close();
      return Variant(run.wanted_list);
    }
    run.cn->Close();
    part_no_recordset = Variant(ObjectPtr());
    return Variant(run.rs);
  });
}

void CMRP::WalkLevels(bool calc) {
  Run& run = *run_;
  data::Recordset& rs = *run.rs;
  auto walk = rs.Clone(data::adLockUnspecified);
  data::Field& walk_part = walk->Field("PARTNO");
  data::Field& walk_type = walk->Field("MTYPESN");
  run.mission_total = walk->RecordCount();
  run.progress = 1;
  if (calc) {
    // Every made part's bill is walked; the rest stand at level 0.
    for (walk->MoveFirst(); !walk->EOF(); walk->MoveNext()) {
      const std::string part = walk_part.Value().ToString();
      const Variant& type = walk_type.Value();
      if (!type.IsNull() && vb::Truth(vb::Compare(type, Variant(int16_t{1}), vb::Cmp::Gt))) {
        std::vector<std::string> path;
        AssignBomLevels(0, part, path);
      } else if (HalfFind(part, rs, true) && run.cols->bomlevel->Value().IsNull()) {
        run.cols->bomlevel->SetValue(Variant(int32_t{0}));
      }
      RaiseProgress(1);
      DoEvents();
    }
  } else {
    // Every part is walked; what leads to no wanted part goes.
    for (walk->MoveFirst(); !walk->EOF(); Advance(*walk)) {
      std::vector<std::string> path;
      bool wanted = false;
      AssignBomLevelsPruned(0, walk_part.Value().ToString(), path, wanted);
      RaiseProgress(1);
    }
  }
  walk->Close();
}

uint32_t CMRP::RowAt(data::Field& partno) { return run_->row_of.at(&partno.Value()); }

void CMRP::RaiseProgress(int16_t mission) {
  Run& r = *run_;
  Args a{Variant(mission), Variant(r.progress), Variant(r.mission_total)};
  RaiseEvent("NoticeProgress", a);
  r.progress = a.values[1].ToLong();
  r.mission_total = a.values[2].ToLong();
  ++r.progress;
}

bool CMRP::HalfFind(const std::string& value, data::Recordset& rs, bool reorder) {
  Args a{Variant(value), Variant("PARTNO"), Variant(rs.shared_from_this())};
  if (reorder) a.values.push_back(Variant(int16_t{1}));
  return Services()->Call("HalfFind", a).ToBool();
}

std::shared_ptr<data::Recordset> CMRP::Query(const std::string& sql, bool client_side) {
  auto rs = std::make_shared<data::Recordset>();
  rs->SetCursorLocation(client_side ? data::adUseClient : data::adUseServer);
  rs->Open(Variant(sql), Variant(run_->cn), data::adOpenStatic, data::adLockReadOnly, -1);
  return rs;
}

Variant CMRP::Sum(const std::string& sql) {
  auto rs = Query(sql, true);
  Variant v = rs->EOF() ? Variant::Null() : rs->Field(0).Value();
  rs->Close();
  return v;
}

std::string CMRP::Lit(const std::string& text) const { return vb::Quote(text); }

std::string CMRP::DateLit(Date d) const { return contract::DateLiteral(Variant(d), run_->database_kind); }

void CMRP::Describe(ClassBuilder<CMRP>& b) {
  b.name("CMRP");
  contract::DescribeContract(b);
  // A run started from the progress handler of a run in progress is
  // refused with no recordset and leaves the error state to that run.
  b.trap([](CMRP& o) {
    if (!o.run_) o.RecordEscaped();
  }, contract::kNothing);
  b.let("MRPFromDate", [](CMRP& o, const Variant& v) { o.mrp_from_date = v; });
  b.let("MRPToDate", [](CMRP& o, const Variant& v) { o.mrp_to_date = v; });
  b.let("PartNORecordSet", [](CMRP& o, const Variant& v) { o.part_no_recordset = v; });
  b.method("CheckMRP", [](CMRP& o, Args& a) {
    const Variant part = a.get(0, Variant(""));
    return o.CheckMRP(part.IsMissing() ? std::string() : part.ToString(), a.get(1, Variant::Missing()));
  });
  b.fails_with(contract::kNothing);
  b.method("CalcMRP", [](CMRP& o, Args&) { return o.CalcMRP(); });
  b.fails_with(contract::kNothing);
  b.event("NoticeProgress");
}

}  // namespace erp::gantor::mrp
