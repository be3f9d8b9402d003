// Sign-on through CSystem: Login against stored hashes, old enciphered
// texts, short and empty texts and Null; EnSecret's hashes; UnSecret on old
// texts and its refusal of hashes.
#include <string>

#include "erp/vb.h"
#include "users_company_db.h"

namespace users_company_test {
namespace {

// UTF-8 of one code point.
std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// An old enciphered text as databases hold them: three fillers, per
// character a key K and the character shifted up by K mod 10 (or, when that
// would pass 'z', K, the marker 0x7F and the character shifted down by
// K mod 7), three fillers. `key` is the key character used throughout.
std::string Legacy(const std::u32string& password, char32_t key = U'1') {
  std::string out = "0z5";
  for (char32_t c : password) {
    out += Utf8(key);
    if (c + key % 10 > U'z') out += Utf8(0x7F) + Utf8(c - key % 7);
    else out += Utf8(c + key % 10);
  }
  return out + "9A0";
}

class Login : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL"});
    sys_ = CreateObject("Kernwal.CSystem");
    sys_->Let("Language", Variant("Unicode"));
    sys_->Let("ConnectionString", Variant(cs_));
  }
  std::string Hash(const std::string& password) {
    Args a{Variant(password)};
    EXPECT_EQ(sys_->Call("EnSecret", a).ToSingle(), 100);
    return a.values[0].ToString();
  }
  void Store(const std::string& login, const Variant& psw) {
    Sql("Insert Into USERALL (HDUSERID, USERID, PSW) Values (" + vb::Quote("H" + login) + ", " + vb::Quote(login) +
        ", " + (psw.IsNull() ? std::string("Null") : vb::Quote(psw.ToString())) + ")");
  }
  std::string LoginAs(const std::string& login, const std::string& password) {
    Args a{Variant(login), Variant(password)};
    return sys_->Call("Login", a).ToString();
  }
  ObjectPtr sys_;
};

TEST_P(Login, NamesAndPasswordsAgainstEveryStoredForm) {
  const std::string hash = Hash("s3cret");
  Store("ann", Variant(hash));
  Store("bob", Variant(Legacy(U"pw 1")));
  Store("cy", Variant(""));
  Store("dee", Variant::Null());
  Store("eve", Variant("ab"));           // shorter than an enciphered text: compared as it is
  Store("Fay", Variant(Hash("x")));
  Store("o'neil", Variant(Hash("q'uote")));
  Store("gus", Variant("  " + Hash("pad") + "  "));  // blanks around the stored text are ignored
  struct Case { const char* login; std::string password; const char* result; } cases[] = {
      {"ann", "s3cret", "ann"},
      {"  ann  ", "s3cret", "ann"},    // the login name is trimmed
      {"ann", " s3cret", ""},          // the password is not
      {"ann", "S3cret", ""},
      {"ann", "", ""},
      {"ann", hash, ""},               // the stored text is no password
      {"nobody", "s3cret", ""},
      {"", "", ""},
      {"bob", "pw 1", "bob"},          // old enciphered text
      {"bob", "pw1", ""},
      {"bob", Legacy(U"pw 1"), ""},
      {"cy", "", "cy"},                // empty PSW: the empty password only
      {"cy", "x", ""},
      {"dee", "", ""},                 // Null PSW: refused, not a run-time error
      {"dee", "x", ""},
      {"eve", "ab", "eve"},
      {"eve", "ab ", ""},
      {"Fay", "x", "Fay"},
      {"o'neil", "q'uote", "o'neil"},
      {"gus", "pad", "gus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " / " + c.password);
    EXPECT_EQ(LoginAs(c.login, c.password), c.result);
    if (*c.result) {
      EXPECT_EQ(Err(sys_), 0);
      EXPECT_EQ(Desc(sys_), "");
    } else {
      EXPECT_EQ(Err(sys_), 10000013);
      EXPECT_EQ(Desc(sys_), "User not passed,please check UserID or password!");
    }
  }
}

TEST_P(Login, ResultIsTheLoginNameAsStored) {
  Store("Fay", Variant(Hash("x")));
  // The database compares text ignoring case, as the engines of the client
  // do; the result is the name as the table holds it.
  EXPECT_EQ(LoginAs("fay", "x"), "Fay");
  EXPECT_EQ(LoginAs(" FAY", "x"), "Fay");
  EXPECT_EQ(LoginAs("fay", "X"), "");
}

TEST_P(Login, DatabaseErrorIsReported) {
  Sql("Drop Table USERALL");
  EXPECT_EQ(LoginAs("ann", "pw"), "");
  EXPECT_EQ(Err(sys_), static_cast<float>(data::kDbSyntax));
  EXPECT_EQ(Desc(sys_).find("pw"), std::string::npos);
}

TEST_P(Login, EnSecretSaltsEveryHash) {
  const std::string first = Hash("  open sesame ");
  const std::string second = Hash("  open sesame ");
  EXPECT_NE(first, second);
  for (const std::string& h : {first, second}) {
    EXPECT_EQ(h.rfind("$argon2id$", 0), 0u) << h;
    EXPECT_EQ(h.find_first_of("'\""), std::string::npos) << h;
    EXPECT_EQ(h.find("open"), std::string::npos);
    EXPECT_LE(h.size(), 255u);  // fits USERALL.PSW
  }
  Store("u1", Variant(first));
  Store("u2", Variant(second));
  // EnSecret hashes the password without its blanks at either end.
  EXPECT_EQ(LoginAs("u1", "open sesame"), "u1");
  EXPECT_EQ(LoginAs("u2", "open sesame"), "u2");
  EXPECT_EQ(LoginAs("u1", "  open sesame "), "");
}

TEST_P(Login, EnSecretOfNothingChangesNothing) {
  Args fail{Variant(std::string(Hash("x")))};
  EXPECT_EQ(sys_->Call("UnSecret", fail).ToSingle(), 0);  // leaves an error behind
  const float before = Err(sys_);
  ASSERT_NE(before, 0);
  for (const char* text : {"", "   "}) {
    Args a{Variant(text)};
    EXPECT_EQ(sys_->Call("EnSecret", a).ToSingle(), 0);
    EXPECT_EQ(a.values[0].ToString(), text);
    EXPECT_EQ(Err(sys_), before);
  }
  // A success leaves the error of the call before, too.
  Hash("y");
  EXPECT_EQ(Err(sys_), before);
  Args old{Variant("0001j1k000")};
  EXPECT_EQ(sys_->Call("UnSecret", old).ToSingle(), 100);
  EXPECT_EQ(old.values[0].ToString(), "ab");
  EXPECT_EQ(Err(sys_), before);
}

TEST_P(Login, UnSecretDeciphersOldTextsOnly) {
  const std::string marker = Utf8(0x7F);
  struct Case { std::string text; float result; std::string out; bool error; } cases[] = {
      {"0001j1k000", 100, "ab", false},              // additive groups
      {"0002" + marker + "y000", 100, "z", false},   // a subtractive group
      {"  0001j1k000 ", 100, "ab", false},           // blanks at either end ignored
      {"012345", 100, "", false},                    // exactly the fillers: the empty password
      {Legacy(U"pw 1"), 100, "pw 1", false},
      {Legacy(U"\u5bc6\u7801", U'0'), 100, "\u5bc6\u7801", false},  // characters beyond ASCII
      {"abc", 0, "abc", false},                      // too short to be enciphered: unchanged
      {"", 0, "", false},
      {"abcd", 0, "abcd", true},                     // longer than the fillers, shorter than both
      {"0001j1000", 0, "0001j1000", true},           // a group cut short
      {"0002" + marker + "000", 0, "0002" + marker + "000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ObjectPtr sys = CreateObject("Kernwal.CSystem");  // an error state of its own
    Args a{Variant(c.text)};
    EXPECT_EQ(sys->Call("UnSecret", a).ToSingle(), c.result);
    EXPECT_EQ(a.values[0].ToString(), c.out);
    EXPECT_EQ(Err(sys) != 0, c.error);
  }
}

TEST_P(Login, UnSecretRefusesHashes) {
  const std::string hash = Hash("s3cret");
  Args a{Variant(hash)};
  EXPECT_EQ(sys_->Call("UnSecret", a).ToSingle(), 0);
  EXPECT_EQ(a.values[0].ToString(), hash);
  EXPECT_EQ(Err(sys_), kErrInvalidCall);
  EXPECT_EQ(Desc(sys_).find("s3cret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, Login, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
