// Texts of the run-time errors that the libraries raise.
#include "erp/error.h"

#include <exception>
#include <new>

namespace erp {

// Gives a run-time error its number and text, throws it, and turns a caught exception back into a
// recorded error. Raise with a number alone takes its text from ErrorText, while the two-argument
// form carries the caller's text unchanged. SetFromCurrentException works the other way: called
// from inside a catch block, it reduces whatever was thrown to something Set can record.
std::string ErrorText(int32_t number) {
  switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 91: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 438: return "Object doesn't support this property or method";
    case 449: return "Argument not optional";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 457: return "This key is already associated with an element of this collection";
    case 3001: return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case 3021: return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";
    case 3251: return "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.";
    case 3265: return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case 3704: return "Operation is not allowed when the object is closed.";
    case 3705: return "Operation is not allowed when the object is open.";
    case 3706: return "Provider cannot be found. It may not be properly installed.";
    case 3709: return "The connection cannot be used to perform this operation. It is either closed or invalid in this context.";
    // A number without a case still gets a text, so Raise(1000) throws 1000 with this general
    // wording.
    default: return "Application-defined or object-defined error";
  }
}

void ErrState::SetFromCurrentException() {
  try {
    // Rethrows the exception being handled so that the handlers below can sort it by type. With no
    // exception in flight, a bare throw ends the program through std::terminate.
    throw;
  } catch (const RuntimeError& e) {
    Set(e);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to come before the general one, or
    // running out of memory would be recorded as kErrInvalidCall.
    Set(kErrOutOfMemory, ErrorText(kErrOutOfMemory));
  } catch (const std::exception& e) {
    Set(kErrInvalidCall, e.what());
  } catch (...) {
    // A thrown value outside std::exception offers no what(), so the standard text stands in.
    Set(kErrInvalidCall, ErrorText(kErrInvalidCall));
  }
}

void Raise(int32_t number) { throw RuntimeError(number, ErrorText(number)); }
void Raise(int32_t number, std::string description) { throw RuntimeError(number, std::move(description)); }

}  // namespace erp
