/*
 * Builds the failure panel as a vertical box centred in its parent: a warning icon, a bold title,
 * an explanation and a retry button. The retry callback moves to the heap and is owned by the
 * button's "clicked" handler, and drop_retry frees it when GLib drops that handler. The returned
 * box is already shown, so the caller only adds it to a container.
 */
#include "shell/failure_panel.h"

#include <gtk/gtk.h>

#include <memory>

namespace zelvra {
namespace {

using Retry = std::function<void()>;

// Any exception from the callback is swallowed so it never unwinds through GTK's C signal
// emission.
void on_clicked(GtkButton*, gpointer data) {
  try {
    (*static_cast<Retry*>(data))();
  } catch (...) {
  }
}

// Destroy notify for the "clicked" handler: deletes the callback that make_failure_panel released
// to it.
void drop_retry(gpointer data, GClosure*) { std::unique_ptr<Retry> owned(static_cast<Retry*>(data)); }

GtkWidget* wrapped_label(const char* markup) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  // Wrapping with at most 56 characters per line breaks long text into lines instead of widening
  // the window.
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 56);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  return label;
}

}  // namespace

GtkWidget* make_failure_panel(std::function<void()> on_retry) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(box, 32);
  gtk_widget_set_margin_end(box, 32);

  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
  // The text is parsed as Pango markup, so any change to it must stay valid markup.
  gtk_box_pack_start(GTK_BOX(box), wrapped_label("<span size='x-large' weight='bold'>No se pudo mostrar esta ventana</span>"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     wrapped_label("El motor que dibuja las páginas se cerró varias veces en menos de un minuto, "
                                   "así que Zelvra dejó de volver a cargarla. Tus datos están a salvo."),
                     FALSE, FALSE, 0);

  GtkWidget* retry = gtk_button_new_with_label(kRetryLabel);
  gtk_widget_set_halign(retry, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(retry), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  auto owned = std::make_unique<Retry>(std::move(on_retry));
  // The handler owns the heap copy from here on.
  g_signal_connect_data(retry, "clicked", G_CALLBACK(on_clicked), owned.release(), drop_retry, GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(box), retry, FALSE, FALSE, 6);

  // GTK 3 creates widgets hidden, so showing the whole tree here spares the caller from showing
  // each child.
  gtk_widget_show_all(box);
  return box;
}

}  // namespace zelvra
