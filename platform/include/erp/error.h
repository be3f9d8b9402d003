// Run-time errors: a number and a text, raised by the component model, the
// data layer and business code, and trapped by every operation of the
// business contract, which then reports them as values.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace erp {

// VB's run-time error numbers that the libraries raise.
enum ErrNo : int32_t {
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrDivByZero = 11,
  kErrTypeMismatch = 13,
  kErrObjectNotSet = 91,
  kErrInvalidNull = 94,
  kErrObjectRequired = 424,
  kErrCantCreate = 429,
  kErrNoMember = 438,
  kErrArgNotOptional = 449,
  kErrWrongArgs = 450,
  kErrDuplicateKey = 457,
  kErrBadFileName = 52,
  // ADO's errors that the data layer raises.
  kAdoEofBof = 3021,
  kAdoNotFound = 3265,
  kAdoArgs = 3001,
  kAdoObjectOpen = 3705,
  kAdoObjectClosed = 3704,
  kAdoNoConnection = 3709,
  kAdoProvider = 3706,
  kAdoNotSupported = 3251,
};

// The English text VB or ADO gives for a number; a generic text for others.
std::string ErrorText(int32_t number);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int32_t number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}
  int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  int32_t number_;
  std::string description_;
};

[[noreturn]] void Raise(int32_t number);
[[noreturn]] void Raise(int32_t number, std::string description);

// The error state that every business object and service reports after a
// call. The number is single precision, as the client reads it: 20000001
// reads back as 20000000.
struct ErrState {
  float number = 0;
  std::string description;
  void Clear() { number = 0; description.clear(); }
  void Set(double n, std::string text) { number = static_cast<float>(n); description = std::move(text); }
  void Set(const RuntimeError& e) { Set(e.number(), e.description()); }
  bool failed() const { return number != 0; }
  // What a trap reports for the exception being handled: a run-time error
  // as it is, an exhausted memory as 7, any other failure as 5 with its
  // text. Call only inside a catch block.
  void SetFromCurrentException();
};

}  // namespace erp
