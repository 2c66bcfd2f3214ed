#include "gtk/gtk.prive.hpp"

namespace cadriciel::gtk {

ObjetG<GdkPixbuf> pixbufDe(const Image& image) {
  const auto taille =
      static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.hauteur) * 4;
  if (image.largeur <= 0 || image.hauteur <= 0 || image.rgba.size() != taille) return {};
  GBytes* octets = g_bytes_new(image.rgba.data(), image.rgba.size());
  auto pixbuf = ObjetG<GdkPixbuf>::adopter(gdk_pixbuf_new_from_bytes(
      octets, GDK_COLORSPACE_RGB, TRUE, 8, image.largeur, image.hauteur, image.largeur * 4));
  g_bytes_unref(octets);
  return pixbuf;
}

}  // namespace cadriciel::gtk
