// What an edition of the program names: its addresses and titles. An edition
// replaces them here and nowhere else.
#ifndef SV_MATCH_EDITION_H_
#define SV_MATCH_EDITION_H_

namespace sv::edition {

inline constexpr const char kApplicationTitle[] = "SpoolVault";
inline constexpr const char kMainCaption[] = "Ostra Threads Color Match by SpoolVault";
inline constexpr const char kSplashTitle[] = "Ostra Thread Match 2.0";
inline constexpr const char kSplashCredit[] = "Color match technology by SpoolVault";
inline constexpr const char kSupportMail[] = "mailto:support@ostra.example";
inline constexpr const char kWebsite[] = "https://www.ostra.example";

}  // namespace sv::edition

#endif  // SV_MATCH_EDITION_H_
