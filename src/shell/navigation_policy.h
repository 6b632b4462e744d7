// Where the main window may go.
//
// The app's own pages (zelvra://localhost) and the privacy-enhanced YouTube embed host stay in the
// window. Every other web, mail or telephone address belongs to the system's handlers: a
// new-window request, or a navigation the user started, hands it to the link opener; anything else
// (other schemes, or a frame sent elsewhere by a script without the user asking) is refused.
// A blob: address of the app's own origin is saved as a download instead of shown (a picture the
// page drew, for instance); the shell lets it through only while the window shows the app's own
// pages. data: addresses carry no origin (an embedded frame could make one), so they are refused.
#pragma once

#include <string_view>

namespace zelvra {

enum class NavigationVerdict { allow, open_externally, download, refuse };

inline constexpr std::string_view kAppOrigin = "zelvra://localhost";
inline constexpr std::string_view kAppScheme = "zelvra";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kYoutubeEmbedHost = "www.youtube-nocookie.com";

// Whether `uri` is a page of the app's own origin.
bool is_app_page(std::string_view uri);

// Whether `uri` holds content the app's own pages made: a blob: address of the app's origin.
bool is_app_content(std::string_view uri);

NavigationVerdict main_window_navigation(std::string_view uri, bool new_window, bool user_gesture);

}  // namespace zelvra
