/*
 * Turns RGBA pixels into a GdkPixbuf, or an empty handle when the sides and the byte count
 * disagree.
 */
#include "gtk/gtk.prive.hpp"

namespace cadriciel::gtk {

ObjetG<GdkPixbuf> pixbufDe(const Image& image) {
  const auto taille =
      static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.hauteur) * 4;
  if (image.largeur <= 0 || image.hauteur <= 0 || image.rgba.size() != taille) return {};
  // g_bytes_new copies the pixels, so the pixbuf may outlive `image`.
  const Possede<GBytes, g_bytes_unref> octets(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return ObjetG<GdkPixbuf>::adopter(gdk_pixbuf_new_from_bytes(
      octets.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.largeur, image.hauteur, image.largeur * 4));
}

}  // namespace cadriciel::gtk
