// The codes the engine reports, by name. The numbers are those of the
// reporter's table (error.cc), which gives each its description; the system
// codes (below 100) are those the file layer maps errno to.
#ifndef SV_ENGINE_ERROR_CODES_H_
#define SV_ENGINE_ERROR_CODES_H_

namespace sv::err {

// System codes (support/sysfile maps errno to them).
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kOutOfMemory = 8;
inline constexpr int kDataInvalid = 13;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kWriteProtected = 19;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;

// Table codes.
inline constexpr int kNotDbase = 210;
inline constexpr int kBadFieldType = 211;
inline constexpr int kBeyondRange = 212;
inline constexpr int kUnexpectedEof = 213;
inline constexpr int kAlreadyInUse = 214;
inline constexpr int kNoDatabase = 215;
inline constexpr int kNoMemory = 217;
inline constexpr int kInvalidParameter = 220;
inline constexpr int kIndexNotOpen = 221;
inline constexpr int kCorruptIndex = 222;
inline constexpr int kIndexVersion = 223;
inline constexpr int kInternal = 254;
inline constexpr int kInvalidSize = 266;
inline constexpr int kKeyExprTooLong = 300;
inline constexpr int kInvalidOperation = 1103;

// Expression codes: 350 to 363.
inline constexpr int kFirstExpr = 350;
inline constexpr int kCompile = 351;
inline constexpr int kPoolOverflow = 354;
inline constexpr int kUnknownType = 356;
inline constexpr int kNotAssigned = 357;
inline constexpr int kDivideByZero = 358;
inline constexpr int kEmptyExpr = 359;
inline constexpr int kKeyTooLong = 360;
inline constexpr int kKeyType = 361;
inline constexpr int kConditionType = 362;
inline constexpr int kLastExpr = 363;

}  // namespace sv::err

#endif  // SV_ENGINE_ERROR_CODES_H_
