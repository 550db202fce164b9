// Settings of the build: the maker's addresses, the consent SDK's app keys and the protected stores' key, in one
// place. The engine holds none of them: the running game hands the services and storage what they need.
// These are our own placeholders; a release build replaces this file's values, not the code that reads them.
// The app keys are passed to the SDK and never written to a log or a file.
#pragma once

#include <string_view>

namespace game::build_settings {

// The maker's legal pages; iOS has its own pair.
inline constexpr std::string_view PRIVACY_POLICY_URL = "https://crayonzoo.example/privacy";
inline constexpr std::string_view PRIVACY_POLICY_URL_IOS = "https://crayonzoo.example/ios/privacy";
inline constexpr std::string_view TERMS_OF_USE_URL = "https://crayonzoo.example/terms";
inline constexpr std::string_view TERMS_OF_USE_URL_IOS = "https://crayonzoo.example/ios/terms";

// The game's store pages and the maker's developer pages in the two stores.
inline constexpr std::string_view ANDROID_PACKAGE_NAME = "example.crayonzoo";
inline constexpr std::string_view STORE_PAGE_URL_IOS = "itms-apps://apps.apple.com/app/id0000000000";
inline constexpr std::string_view DEVELOPER_PAGE_URL_ANDROID = "market://dev?id=0000000000000000000";
inline constexpr std::string_view DEVELOPER_PAGE_URL_IOS = "itms-apps://apps.apple.com/developer/id0000000000";
inline constexpr std::string_view FEEDBACK_URL = "mailto:feedback@crayonzoo.example";  // the rating dialog's feedback

// The name our http(s) transfers give themselves (voice packs, remote configuration).
inline constexpr std::string_view HTTP_USER_AGENT = "crayonzoo";

// What a "market:" address becomes when nothing on the system handles that scheme.
inline constexpr std::string_view MARKET_WEB_BASE = "https://play.google.com/store/apps/";

// The consent SDK's app keys: nine lower-case hex digits each.
inline constexpr std::string_view IRONSOURCE_APP_KEY_ANDROID = "0a1b2c3d4";
inline constexpr std::string_view IRONSOURCE_APP_KEY_IOS = "5e6f7a8b9";

// The key of the protected stores' integrity check. Builds that must not read each other's stores give each
// its own; changing it makes every store written before read as damaged.
inline constexpr std::string_view STORE_KEY = "crayonzoo/protected-store/1";

}  // namespace game::build_settings
