// An owner window in a process of its own for the embedding test: a
// toplevel of 320 x 240 at the screen's origin holding one GtkSocket. It
// writes "<socket id> <toplevel window id> <pid>" on a line of standard
// output, then runs until it is ended by a signal.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(owner), 320, 240);
  gtk_window_set_resizable(GTK_WINDOW(owner), TRUE);
  gtk_window_move(GTK_WINDOW(owner), 0, 0);
  GtkWidget* socket = gtk_socket_new();
  gtk_container_add(GTK_CONTAINER(owner), socket);
  gtk_widget_show_all(owner);
  std::printf("%lu %lu %d\n", static_cast<unsigned long>(gtk_socket_get_id(GTK_SOCKET(socket))),
              static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(owner))),
              static_cast<int>(getpid()));
  std::fflush(stdout);
  gtk_main();
  return 0;
}
