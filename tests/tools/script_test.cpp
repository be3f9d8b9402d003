// The script interpreter run in-process against a registered test class:
// the issue's Read example end to end, by-reference arguments, member
// chains, arguments left empty, Print of values and collections, literals,
// VB's operator results, and errors with their line numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "erp/registry.h"
#include "script/interpreter.h"
#include "widget.h"

using namespace erp;
using erp::script::Failure;
using erp::script::Interpreter;

namespace {

// The result of one run. A failure does not clear out, so a test can check both the error and what
// was printed before it; an empty failure means that the script ran to its end.
struct Outcome {
  std::string out;
  std::optional<Failure> failure;
};

// Runs the text in a new Interpreter, so variables set by one case cannot be seen by the next.
// Tests that need variables to survive between runs build their own Interpreter, as
// VariablesOutliveOneRun does.
Outcome RunScript(const std::string& text) {
  // A function-local static runs its initializer once per process, on the first call, so
  // Test.Widget is registered before the first script asks for it and is not registered again by
  // later calls. The value itself carries nothing, hence the cast to void.
  static const bool registered = [] {
    RegisterClass<test::Widget>("Test.Widget");
    return true;
  }();
  (void)registered;
  // Declared before the interpreter that writes to it, so it is destroyed after it.
  std::ostringstream out;
  Interpreter interpreter(out);
  auto failure = interpreter.Run(text);
  return {out.str(), failure};
}

// A script that must run without error, with its exact output, tabs and line ends included. The
// name serves just to identify the case in a failure message.
struct Case {
  const char* name;
  const char* script;
  const char* out;
};

// Uses EXPECT rather than ASSERT so that a failing case still shows its output and the caller's
// loop goes on to the next case.
void ExpectRuns(const Case& c) {
  Outcome o = RunScript(c.script);
  // The conditional matters: the message is built when the expectation fails, and dereferencing
  // the optional is valid only when it holds a failure.
  EXPECT_FALSE(o.failure) << c.name << ": " << (o.failure ? script::Describe(*o.failure) : "");
  EXPECT_EQ(o.out, c.out) << c.name;
}

TEST(Script, DrivesARegisteredClassEndToEnd) {
  // In the first case both reads return 100, so the outcome shows in ErrNumber: 0 for USD,
  // 10000003 for EUR. A Single holds that number exactly, as it is below 2^24 (16777216), which is
  // why CLng gives back every digit while Print, rounding to seven, shows 1E+07. The collections
  // are printed before the second read.
  const Case cases[] = {
      {"read fills the collections passed to it",
       "Set x = CreateObject(\"Test.Widget\")\n"
       "x.Language = \"GB2312\"\n"
       "Set names = New Collection\n"
       "Set values = New Collection\n"
       "r = x.Read(\"USD\", names, values)\n"
       "Print r, x.ErrNumber, x.Language, names.Count\n"
       "Print names\n"
       "Print values\n"
       "r = x.Read(\"EUR\", names, values)\n"
       "Print r, CLng(x.ErrNumber), x.ErrDescription, TypeName(x.ErrNumber), x.ErrNumber\n",
       // ErrNumber is a Single, which VB shows to seven digits.
       "100\t0\tGB2312\t3\nCURRID\nRATE\nNOTE\nUSD\n7.25\nNull\n100\t10000003\tRecord not found!\tSingle\t1E+07\n"},
      {"keywords, names and ProgIDs ignore case",
       "SET w = createobject(\"TEST.widget\")\n"
       "W.NAME = \"n\"\n"
       "rem a comment line\n"
       "PRINT w.name, TYPENAME(w), typename(W.Child)\n",
       "n\tWidget\tWidget\n"},
  };
  for (const Case& c : cases) ExpectRuns(c);
}

TEST(Script, BareVariablesPassByReference) {
  // Trace of the second case: n is 5, and Bump(n) writes 6 back before Print evaluates its next
  // item, giving 6 and 6. In "w.Bump (n)" the parentheses make an expression, so n stays 6;
  // "w.Bump n" makes it 7. Bump((n)) and Bump(n + 0) both return 8 and leave n at 7. The
  // unassigned u counts as 0 and comes back as 1.
  const Case cases[] = {
      {"bare call and Call both write back",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "a = 1\n"
       "b = \"two\"\n"
       "w.Swap a, b\n"
       "Print a, b\n"
       "Call w.Swap(a, b)\n"
       "Print a, b\n",
       "two\t1\n1\ttwo\n"},
      {"parentheses and expressions pass by value",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "n = 5\n"
       "Print w.Bump(n), n\n"
       "w.Bump (n)\n"
       "Print n\n"
       "w.Bump n\n"
       "Print n\n"
       "Print w.Bump((n)), w.Bump(n + 0), n\n"
       "w.Bump u\n"
       "Print u\n",
       "6\t6\n6\n7\n8\t8\t7\n1\n"},
  };
  for (const Case& c : cases) ExpectRuns(c);
}

TEST(Script, ChainsDefaultValuesAndEmptyArguments) {
  // The rename in the first case is seen by a later w.Child, so Child must hand back the same
  // object on repeated reads. In the second, plain assignment stores the default value (x becomes
  // the Integer 41), while Set stores the object itself; Print w then follows two defaults, from w
  // to the child in its Name to 41. In the third, an omitted argument still takes its position, so
  // "(, )" passes two and "()" none. Number literals get the smallest fitting type: 40000 is past
  // Integer's 32767, and 3000000000 past Long's 2147483647.
  const Case cases[] = {
      {"member chains read, assign and call",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "w.Name = \"top\"\n"
       "Print w.Child.Name, w.Child.Child.Name\n"
       "w.Child.Name = \"renamed\"\n"
       "Print w.Child.Name\n"
       "w.AddTag \"k\", \"v\"\n"
       "Print w.Tag(\"k\"), w.Tag(\"K\") & \"!\"\n"
       "Set c = w.Child\n"
       "Print c.Name, TypeName(c)\n",
       "top.child\ttop.child.child\nrenamed\nv\tv!\nrenamed\tWidget\n"},
      {"an object in an expression stands for its default value",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "w.Name = \"top\"\n"
       "w.Child.Name = 41\n"
       "Print w, w & \"/\" & w.Child, w.Child + 1, Len(w), CStr(w), w.Child = 41\n"
       "x = w.Child\n"
       "Print TypeName(x), x\n"
       "Set w.Name = w.Child\n"
       "Print TypeName(w.Name), w\n",
       "top\ttop/41\t42\t3\ttop\tTrue\nInteger\t41\nWidget\t41\n"},
      {"arguments left empty are Missing",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "w.Kinds 1, , -1\n"
       "Print w.Name\n"
       "Print w.Kinds(, )\n"
       "Print w.Kinds()\n"
       "Print w.Kinds(1, \"a\", 40000, 3000000000, 1.5, #2024/01/31#, True, Null, Empty, New Collection, w)\n",
       "Integer,Missing,Integer\nMissing,Missing\n\n"
       "Integer,String,Long,Double,Double,Date,Boolean,Null,Empty,Collection,Widget\n"},
  };
  for (const Case& c : cases) ExpectRuns(c);
}

TEST(Script, PrintsValuesCollectionsAndLiterals) {
  // A comma writes a tab and a semicolon nothing; a separator at the end leaves the line open, so
  // "Print 1; 2;", then "Print "x",", then a bare Print together make the one line "12x" and a
  // tab. Null prints as a word but Empty as nothing, which gives the two adjacent tabs before
  // "end". A date at midnight prints without a time. A collection inside another prints its items
  // in place: e shows the five items of c, including the True added through d, then z.
  const Case cases[] = {
      {"separators, open lines and empty Print",
       "Print \"a\", \"b\"; \"c\"\n"
       "Print 1; 2;\n"
       "Print \"x\",\n"
       "Print\n"
       "Print , \"lead\"\n",
       "a\tbc\n12x\t\n\tlead\n"},
      {"literals",
       "Print \"say \"\"hi\"\"\", \"\"\"\", \"\"\n"
       "Print #2024/01/31#, #2024-01-31 13:05:00#, #1/31/2024#\n"
       "Print True, False, Null, Empty, \"end\"\n"
       "Print 1.5, 1e3, 2147483648, -0.25\n",
       "say \"hi\"\t\"\t\n2024/01/31\t2024/01/31 13:05:00\t2024/01/31\nTrue\tFalse\tNull\t\tend\n"
       "1.5\t1000\t2147483648\t-0.25\n"},
      {"a collection one item per line, shared between variables",
       "Set c = New Collection\n"
       "c.Add \"a\"\n"
       "c.Add 2\n"
       "c.Add Null\n"
       "c.Add Empty\n"
       "Print c\n"
       "Print c.Count, c.Item(2) + 1\n"
       "Set d = c\n"
       "d.Add True\n"
       "Print c.Count\n"
       "Set e = New Collection\n"
       "e.Add c\n"
       "e.Add \"z\"\n"
       "Print e\n",
       "a\n2\nNull\n\n4\t3\n5\na\n2\nNull\n\nTrue\nz\n"},
      {"comments and blank lines",
       "' a whole-line comment\n"
       "\n"
       "   Rem another\r\n"
       "Print \"it's\" ' the quote inside the string is no comment\n",
       "it's\n"},
  };
  for (const Case& c : cases) ExpectRuns(c);
}

TEST(Script, OperatorsAndFunctionsFollowVB) {
  struct Row { const char* expr; const char* shown; };
  // Rows that are easy to break: & binds looser than +, so 1 & 2 + 3 is "1" joined to "5"; two
  // strings compare as text ("10" < "9") but a number and a string compare as numbers. CInt and
  // CLng round halves to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2, joined as "24-2". Len
  // counts characters, not bytes, so the é stored as two bytes counts once: 5, 3 and 0 give "530".
  // And and Or yield Null unless the other operand settles the result, as in False And Null.
  const Row rows[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 2 - 3", "5"},
      {"7 / 2", "3.5"},
      {"-2 * -3", "6"},
      {"0.1 + 0.2", "0.3"},
      {"1 / 3", "0.333333333333333"},
      {"\"1\" + 2", "3"},
      {"\"1\" + \"2\"", "12"},
      {"1 & 2 + 3", "15"},
      {"\"a\" & 1 & Null & True", "a1True"},
      {"Null + 1", "Null"},
      {"1 = 1.0", "True"},
      {"\"10\" < \"9\"", "True"},
      {"10 < \"9\"", "False"},
      {"\"abc\" = \"ABC\"", "False"},
      {"Empty = \"\"", "True"},
      {"Empty = 0", "True"},
      {"Null = Null", "Null"},
      {"1 <> 2", "True"},
      {"2 >= 2", "True"},
      {"2 <= 1", "False"},
      {"Not 1 = 2", "True"},
      {"1 < 2 And 2 < 3", "True"},
      {"False Or Null", "Null"},
      {"True Or Null", "True"},
      {"False And Null", "False"},
      {"Not Null", "Null"},
      {"#2024/01/31# + 1", "2024/02/01"},
      {"#2024/03/01# - #2024/02/28#", "2"},
      {"TypeName(1 + 1)", "Integer"},
      {"TypeName(32767 + 1)", "Long"},
      {"TypeName(7 / 7)", "Double"},
      {"TypeName(\"1\" + 1)", "Double"},
      {"CInt(2.5) & CInt(3.5) & CLng(-2.5)", "24-2"},
      {"CLng(\"12\") + 1", "13"},
      {"CDbl(\"1.5\") * 2", "3"},
      {"CStr(3000000000) & CStr(True)", "3000000000True"},
      {"\"[\" & Trim(\"  a b  \") & \"]\"", "[a b]"},
      {"Len(\"h\xC3\xA9llo\") & Len(123) & Len(Empty)", "530"},
      {"Len(Null)", "Null"},
      {"Trim(Null)", "Null"},
      {"IsNull(Null) & IsNull(Empty) & IsEmpty(Empty) & IsEmpty(never) & IsEmpty(\"\")", "TrueFalseTrueTrueFalse"},
      {"IsNull(New Collection)", "False"},
      {"TypeName(Null) & TypeName(never) & TypeName(\"s\") & TypeName(#2024/01/01#) & TypeName(1.5)",
       "NullEmptyStringDateDouble"},
  };
  for (const Row& r : rows) {
    // The expression is the whole script, so the expected output is its shown form plus the
    // newline that Print adds.
    Outcome o = RunScript(std::string("Print ") + r.expr + "\n");
    EXPECT_FALSE(o.failure) << r.expr << ": " << (o.failure ? script::Describe(*o.failure) : "");
    EXPECT_EQ(o.out, std::string(r.shown) + "\n") << r.expr;
  }
}

TEST(Script, ErrorsStopWithTheirLine) {
  struct Row {
    const char* script;
    int line;
    int32_t number;
    const char* out;  // what was printed before the error
  };
  // Similar mistakes give different numbers, depending on where they are found: a missing argument
  // to a Widget method is kErrArgNotOptional, but a wrong count for a built-in such as Len or CStr
  // is kErrWrongArgs. A member of a variable that was not assigned, or that holds a number, is
  // kErrObjectRequired. "c = New Collection" lacks Set, so it asks for a default value instead of
  // storing the object.
  const Row rows[] = {
      // run-time errors
      {"Set w = CreateObject(\"Test.Widget\")\nPrint 1\nw.Nope 1\nPrint 2\n", 3, kErrNoMember, "1\n"},
      {"Set w = CreateObject(\"Test.Widget\")\nx = w.Child.Nope\n", 2, kErrNoMember, ""},
      {"Set w = CreateObject(\"Test.Widget\")\nw.ErrNumber = 1\n", 2, kErrNoMember, ""},
      {"Set w = CreateObject(\"Test.Widget\")\nw.Swap 1\n", 2, kErrArgNotOptional, ""},
      {"Print Len(\"a\", \"b\")\n", 1, kErrWrongArgs, ""},
      {"Print CStr()\n", 1, kErrWrongArgs, ""},
      {"Print CStr(, )\n", 1, kErrWrongArgs, ""},
      {"x = 5\nx.Foo\n", 2, kErrObjectRequired, ""},
      {"Print never.Name\n", 1, kErrObjectRequired, ""},
      {"Set x = 5\n", 1, kErrObjectRequired, ""},
      {"c = New Collection\n", 1, kErrNoMember, ""},
      {"Print Foo(1)\n", 1, 35, ""},
      {"Set x = CreateObject(\"No.Such\")\n", 1, kErrCantCreate, ""},
      {"Set x = New Thing\n", 1, kErrCantCreate, ""},
      {"Print 1 / 0\n", 1, kErrDivByZero, ""},
      {"Print \"a\" + 1\n", 1, kErrTypeMismatch, ""},
      {"Print CStr(Null)\n", 1, kErrInvalidNull, ""},
      {"Set c = New Collection\nPrint c.Item(1)\n", 2, kErrSubscript, ""},
      {"' comment\n\nRem note\nPrint 1 ' trailing\nSet w = CreateObject(\"Test.Widget\")\nw.Nope\n", 6, kErrNoMember, "1\n"},
      // syntax errors stop the script before it starts
      {"Print 1\nPrint (1\n", 2, script::kErrSyntax, ""},
      {"Print 1\nx = \"abc\n", 2, script::kErrSyntax, ""},
      {"x = 1 +\n", 1, script::kErrSyntax, ""},
      {"x = 1 2\n", 1, script::kErrSyntax, ""},
      {"Print a b\n", 1, script::kErrSyntax, ""},
      {"Print #2024/13/45#\n", 1, script::kErrSyntax, ""},
      {"Print #2024/01/01\n", 1, script::kErrSyntax, ""},
      {"Set = 1\n", 1, script::kErrSyntax, ""},
      {"5 = x\n", 1, script::kErrSyntax, ""},
      {"Call 5\n", 1, script::kErrSyntax, ""},
      {"CStr(1) = 2\n", 1, script::kErrSyntax, ""},
      {"x = 1 ? 2\n", 1, script::kErrSyntax, ""},
      {"x = 12abc\n", 1, script::kErrSyntax, ""},
      {"Print w.\n", 1, script::kErrSyntax, ""},
      {"Print True = \n", 1, script::kErrSyntax, ""},
  };
  for (const Row& r : rows) {
    Outcome o = RunScript(r.script);
    // Must be ASSERT: the next lines dereference the failure, which is undefined behaviour on an
    // empty optional. It leaves the test at once, so rows after a script that wrongly succeeds are
    // not run.
    ASSERT_TRUE(o.failure) << r.script;
    EXPECT_EQ(o.failure->line, r.line) << r.script;
    EXPECT_EQ(o.failure->number, r.number) << r.script << script::Describe(*o.failure);
    EXPECT_EQ(o.out, r.out) << r.script;
  }
}

// Compares whole messages, so a change of wording or of the "line N: error NUMBER: text" layout
// shows up here. The w.Fail row checks that a number and text raised by an object reach the report
// unchanged.
TEST(Script, ErrorTextsAreClear) {
  struct Row { const char* script; const char* described; };
  const Row rows[] = {
      {"Set w = CreateObject(\"Test.Widget\")\nw.Nope\n", "line 2: error 438: Object doesn't support this property or method"},
      {"Set w = CreateObject(\"Test.Widget\")\n\nw.Fail 10000003, \"Record not found!\"\n",
       "line 3: error 10000003: Record not found!"},
      {"Print Len(1, 2)\n", "line 1: error 450: Wrong number of arguments or invalid property assignment"},
      {"x = (1 + 2\n", "line 1: error 1002: Syntax error: expected ')', found end of line"},
      {"x = \"abc\n", "line 1: error 1002: Syntax error: unterminated string"},
      {"Print 1\nx = 1 2\n", "line 2: error 1002: Syntax error: expected end of statement, found '2'"},
  };
  for (const Row& r : rows) {
    Outcome o = RunScript(r.script);
    ASSERT_TRUE(o.failure) << r.script;
    EXPECT_EQ(script::Describe(*o.failure), r.described);
  }
}

// A recordset of the data layer on a real SQLite file, printed as a header
// and rows, and its fields read through member chains and default values.
TEST(Script, PrintsRecordsetsOfTheDataLayer) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("erp_script_" + std::to_string(::getpid()));
  // Process ids are reused, so a folder from an interrupted run may still be there; its parts.db
  // would already hold PART, and CREATE TABLE would fail.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto db = dir / "parts.db";
  std::string script =
      "Set cn = CreateObject(\"ErpData.Connection\")\n"
      "cn.Open \"Provider=SQLite;Data Source=" + db.string() + ";Create=True\"\n"
      "cn.Execute \"CREATE TABLE PART (PARTNO varchar(20), QTY int, NOTE varchar(20))\"\n"
      "cn.Execute \"INSERT INTO PART VALUES ('A1', 3, NULL)\"\n"
      "cn.Execute \"INSERT INTO PART VALUES ('B2', 5, 'it''s')\"\n"
      "Set rs = CreateObject(\"ErpData.Recordset\")\n"
      "rs.Open \"Select * From PART Order By PARTNO\", cn, 3, 1\n"
      "Print rs\n"
      "Print rs.EOF\n"
      "Print rs\n"
      "rs.MoveFirst\n"
      "Print rs.Fields(\"PARTNO\").Value, rs.Fields(\"QTY\") + 1, rs.Fields.Item(2).Name, "
      "IsNull(rs.Fields(\"NOTE\")), TypeName(rs.Fields(\"NOTE\")), rs.Fields.Count\n"
      "Set none = cn.Execute(\"Select PARTNO, QTY From PART Where QTY > 100\")\n"
      "Print none\n"
      "Print rs.Fields(\"NOPE\").Value\n";
  Outcome o = RunScript(script);
  // Done before the checks, because a failing ASSERT_TRUE returns from the test and would leave
  // the folder behind.
  std::filesystem::remove_all(dir);
  const char* table = "PARTNO\tQTY\tNOTE\nA1\t3\tNull\nB2\t5\tit's\n";
  // The table appears twice with the EOF result between. Then come the fields of row A1, with QTY
  // 3 + 1 = 4, and last the header alone for the query that matches no row.
  EXPECT_EQ(o.out, std::string(table) + "True\n" + table + "A1\t4\tNOTE\tTrue\tField\t3\nPARTNO\tQTY\n");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->line, 15);
  EXPECT_EQ(o.failure->number, kAdoNotFound);
}

// Nothing, Set of Nothing, Is, and the default members of a Collection
// (Item), with the errors VB raises where an object is missing or required.
TEST(Script, NothingIsAndDefaultMembers) {
  // Precedence is part of what is checked: "Not r Is Nothing" reads as Not (r Is Nothing), and Is
  // binds tighter than And. Nothing is neither Null nor Empty. Collection keys ignore case, so
  // "K1" finds "k1". In the last case x = c(i) has no Set, so x takes the widget's default value
  // "w", and i is still 1 after being passed as the index.
  const Case cases[] = {
      {"a fetch that fails hands back Nothing, which Set takes",
       "Set w = CreateObject(\"Test.Widget\")\n"
       "Set r = w.Fetch(\"none\")\n"
       "Print r Is Nothing, w.ErrNumber, TypeName(r), IsNull(r), IsEmpty(r)\n"
       "Set r = w.Fetch(\"child\")\n"
       "Print r Is Nothing, Not r Is Nothing, r Is w.Child, r Is w, TypeName(r)\n"
       "Set r = Nothing\n"
       "Print r Is Nothing, Nothing Is Nothing, TypeName(Nothing)\n"
       "Set w.Name = Nothing\n"
       "Print TypeName(w.Name)\n",
       "True\t1E+07\tNothing\tFalse\tFalse\nFalse\tTrue\tTrue\tFalse\tWidget\nTrue\tTrue\tNothing\nNothing\n"},
      {"Is compares references, not default values",
       "Set a = New Collection\n"
       "Set b = New Collection\n"
       "Set c = a\n"
       "Print a Is b, a Is c, 1 = 1 And a Is c\n",
       "False\tTrue\tTrue\n"},
      {"a collection's default member is Item",
       "Set c = New Collection\n"
       "c.Add \"one\", \"k1\"\n"
       "c.Add 2\n"
       "Set c2 = New Collection\n"
       "c2.Add c\n"
       "Print c(1), c(\"K1\"), c(2) + 1, c2(1).Count, c2(1).Item(2)\n",
       "one\tone\t3\t2\t2\n"},
      {"default members through member chains and by-reference arguments",
       "Set c = New Collection\n"
       "Set w = CreateObject(\"Test.Widget\")\n"
       "w.Name = \"w\"\n"
       "c.Add w\n"
       "Print c(1).Name, c(1).Child.Name\n"
       "i = 1\n"
       "x = c(i)\n"
       "Print x, i\n",
       "w\tw.child\nw\t1\n"},
  };
  for (const Case& c : cases) ExpectRuns(c);
  struct Row {
    const char* script;
    int line;
    int32_t number;
  };
  // Nothing and a value that is no object are separate errors: using Nothing gives
  // kErrObjectNotSet, while Is or Set on a number or an unassigned variable gives
  // kErrObjectRequired. A collection likewise separates a position out of range (kErrSubscript)
  // from an unknown key (kErrInvalidCall). Nothing is a reserved word, so assigning to it fails in
  // the parser.
  const Row rows[] = {
      {"Set r = Nothing\nr.Name = 1\n", 2, kErrObjectNotSet},
      {"Set r = Nothing\nPrint r.Name\n", 2, kErrObjectNotSet},
      {"Set r = Nothing\nx = r\n", 2, kErrObjectNotSet},
      {"Set r = Nothing\nPrint r(1)\n", 2, kErrObjectNotSet},
      {"x = Nothing\n", 1, kErrObjectNotSet},
      {"Print 1 Is Nothing\n", 1, kErrObjectRequired},
      {"Print Nothing Is never\n", 1, kErrObjectRequired},
      {"Set r = 5\n", 1, kErrObjectRequired},
      {"Set c = New Collection\nPrint c(1)\n", 2, kErrSubscript},
      {"Set c = New Collection\nc.Add 1\nPrint c(\"nokey\")\n", 3, kErrInvalidCall},
      {"Set w = CreateObject(\"Test.Widget\")\nPrint w(1)\n", 2, kErrNoMember},
      {"x = 5\nPrint x(1)\n", 2, kErrTypeMismatch},
      {"Nothing = 1\n", 1, script::kErrSyntax},
      {"Set Nothing = New Collection\n", 1, script::kErrSyntax},
      {"Print Is\n", 1, script::kErrSyntax},
      {"Print 1 Is\n", 1, script::kErrSyntax},
  };
  for (const Row& r : rows) {
    Outcome o = RunScript(r.script);
    ASSERT_TRUE(o.failure) << r.script;
    EXPECT_EQ(o.failure->line, r.line) << r.script;
    EXPECT_EQ(o.failure->number, r.number) << r.script << script::Describe(*o.failure);
  }
}

// A Recordset's default member is Fields and a Field's is Value, so that
// rs("PARTNO") reads as rs.Fields("PARTNO").Value does, on a real SQLite file.
TEST(Script, RecordsetDefaultMembers) {
  auto dir = std::filesystem::temp_directory_path() / ("erp_script_dm_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Six lines that open a recordset of two rows on a new file, then the rest.
  auto on_new_file = [&dir](const std::string& name, const std::string& rest) {
    return "Set cn = CreateObject(\"ErpData.Connection\")\n"
           "cn.Open \"Provider=SQLite;Data Source=" + (dir / name).string() + ";Create=True\"\n"
           "cn.Execute \"CREATE TABLE PART (PARTNO varchar(20), QTY int, NOTE varchar(20))\"\n"
           "cn.Execute \"INSERT INTO PART VALUES ('A1', 3, NULL)\"\n"
           "cn.Execute \"INSERT INTO PART VALUES ('B2', 5, 'n')\"\n"
           "Set rs = cn.Execute(\"Select * From PART Order By PARTNO\")\n" + rest;
  };
  // Shows the difference between a value and a Field. Without Set, p copies the string "A1"; with
  // Set, f holds the Field, which follows the recordset, so after MoveNext p is still A1 while f
  // prints B2. Field names ignore case and positions start at 0, so rs(1) is QTY. The last line
  // fails because Value, the default member, takes no argument.
  std::string script = on_new_file("a.db",
      "Print rs(\"PARTNO\"), rs(\"qty\") + 1, rs(1), IsNull(rs(\"NOTE\")), TypeName(rs(\"PARTNO\"))\n"
      "p = rs(\"PARTNO\")\n"
      "Set f = rs(\"PARTNO\")\n"
      "Set flds = rs.Fields\n"
      "rs.MoveNext\n"
      "Print p, f, flds(\"NOTE\"), flds(0) & \"/\" & rs(\"NOTE\"), TypeName(p)\n"
      "Print f(1)\n");
  Outcome o = RunScript(script);
  // Run separately because an error ends a script, and the first one already ends with its own.
  // Both must finish before the folder is removed.
  Outcome missing = RunScript(on_new_file("b.db", "Print rs(\"NOPE\")\n"));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(o.out, "A1\t4\t3\tTrue\tField\nA1\tB2\tn\tB2/n\tString\n");
  ASSERT_TRUE(o.failure);
  EXPECT_EQ(o.failure->line, 13);
  EXPECT_EQ(o.failure->number, kErrWrongArgs);
  ASSERT_TRUE(missing.failure);
  EXPECT_EQ(missing.failure->line, 7);
  EXPECT_EQ(missing.failure->number, kAdoNotFound);
}

// Works on one Interpreter directly, since RunScript makes a new one per call. The second run
// finds both c and N from the first and adds n, the same variable as N, so the count becomes 2.
TEST(Script, VariablesOutliveOneRun) {
  std::ostringstream out;
  Interpreter interpreter(out);
  // Run returns the failure, if there is one, so false here means success. ASSERT stops the test,
  // as the second script depends on the variables of the first.
  ASSERT_FALSE(interpreter.Run("Set c = New Collection\nc.Add 1\nN = 2\n"));
  ASSERT_FALSE(interpreter.Run("c.Add n\nPrint c.Count, N\n"));
  EXPECT_EQ(out.str(), "2\t2\n");
  EXPECT_EQ(interpreter.Value("n").ToLong(), 2);
  // Asking for a name that was not assigned gives Empty rather than an error, the same as reading
  // it in a script.
  EXPECT_TRUE(interpreter.Value("never").IsEmpty());
}

}  // namespace
