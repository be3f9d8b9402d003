// A client of the business tier: adds a currency and reads it back through
// Kernwal.CCurrency, and shows a message of the catalog, all by ProgID.
//   erp_client <connection string> [user]     (or the connection string in ERP_DB)
// The database is one `erp init ... --admin-password <pw>` made; the user
// (by default the administrator "admin") needs the rights on the currencies.
#include <cstdlib>
#include <iostream>
#include <string>

#include "erp/collection.h"
#include "erp/registry.h"

int main(int argc, char** argv) {
  const char* env = std::getenv("ERP_DB");
  const std::string db = argc > 1 ? argv[1] : env ? env : "";
  if (db.empty()) {
    std::cerr << "usage: erp_client <connection string> [user]\n";
    return 2;
  }
  try {
    erp::ObjectPtr cur = erp::CreateObject("Kernwal.CCurrency");
    cur->Let("Language", erp::Variant("Unicode"));
    cur->Let("UserID", erp::Variant(argc > 2 ? argv[2] : "admin"));
    cur->Let("ConnectionString", erp::Variant(db));

    auto names = erp::Collection::New();
    auto values = erp::Collection::New();
    names->Add(erp::Variant("CURRENCYNM"));
    values->Add(erp::Variant("USD"));
    erp::Args insert{erp::Variant("USD"), erp::Variant(names), erp::Variant(values)};
    float status = cur->Call("Insert", insert).ToSingle();
    std::cout << "Insert USD: " << status << ", error " << cur->Get("ErrNumber").ToLong() << " "
              << cur->Get("ErrDescription").ToString() << '\n';

    erp::Args read{erp::Variant("USD"), erp::Variant(erp::Collection::New()), erp::Variant(erp::Collection::New())};
    status = cur->Call("Read", read).ToSingle();
    std::cout << "Read USD: " << status << ", error " << cur->Get("ErrNumber").ToLong() << '\n';
    auto got_names = erp::AsCollection(read.values[1]);  // written back by reference
    auto got_values = erp::AsCollection(read.values[2]);
    for (int32_t i = 1; i <= got_names->Count(); ++i) {
      erp::Variant v = got_values->Item(erp::Variant(i));
      std::cout << "  " << got_names->Item(erp::Variant(i)).ToString() << " = " << (v.IsNull() ? "Null" : v.ToString())
                << '\n';
    }

    erp::ObjectPtr msg = erp::CreateObject("Tessaly.ErrMsg");
    msg->Let("Language", erp::Variant("Unicode"));
    std::cout << "Msg10000003: " << msg->Get("Msg10000003").ToString() << '\n';
    return cur->Get("ErrNumber").ToLong() == 0 ? 0 : 1;
  } catch (const erp::RuntimeError& e) {
    std::cerr << "error " << e.number() << ": " << e.description() << '\n';
    return 1;
  }
}
