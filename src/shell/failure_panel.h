// The small built-in page a window shows in place of its web page when the page process keeps
// ending: what happened, and a "Reintentar" button. GTK draws it, so it shows even when no page
// process can run.
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zelvra {

inline constexpr const char* kRetryLabel = "Reintentar";

// A new widget (floating reference, for a container to take). `on_retry` runs on each click of
// "Reintentar"; it lives as long as the widget.
GtkWidget* make_failure_panel(std::function<void()> on_retry);

}  // namespace zelvra
