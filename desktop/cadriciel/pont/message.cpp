/*
 * Turns the body of a bridge request into a Message, and reads channel ids out of command
 * arguments. lireMessage checks size, then nesting, then JSON form before it looks at a field, and
 * uses lireCle to split the command into plugin and name. Failures come back as an error in the
 * Resultat.
 */
#include "pont/message.hpp"

#include <algorithm>
#include <charconv>

namespace cadriciel::pont {
namespace {

// Accepts 1 to 64 lowercase ASCII letters, digits, "_" or "-". As "|" is not among them,
// "plugin:a|b|c", split into "a" and "b|c", is refused.
bool nomValide(std::string_view nom) {
  return !nom.empty() && nom.size() <= 64 && std::all_of(nom.begin(), nom.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

/// Reads a body without building it and stops at the first level deeper than allowed, so
/// that no tree of hostile depth is ever made.
class Profondeur final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // sax_parse returns false both for a body nested too deeply and for bad syntax; this flag lets
  // lireMessage tell them apart.
  bool tropProfond = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return entrer(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return sortir(); }
  bool start_array(std::size_t) override { return entrer(); }
  bool end_array() override { return sortir(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Objects and arrays count alike. With a limit of 3, "[[[" passes and a fourth bracket returns
  // false, which stops the parser at once.
  bool entrer() {
    tropProfond = ++niveau_ > PROFONDEUR_MAX_MESSAGE;
    return !tropProfond;
  }
  // Cannot go below zero, since the parser reports an end only after its matching start.
  bool sortir() {
    --niveau_;
    return true;
  }
  // Counts the levels open now, not all those met: "[[],[]]" never goes above 2.
  std::size_t niveau_ = 0;
};

}  // namespace

// "plugin:process|restart" gives "process" and "restart". A text shorter than the prefix is simply
// unequal to it, as substr shortens the length it is asked for.
Resultat<std::pair<std::string, std::string>> lireCle(std::string_view commande) {
  constexpr std::string_view PREFIXE = "plugin:";
  if (commande.substr(0, PREFIXE.size()) != PREFIXE) {
    return erreur("invalid command name (expected plugin:<plugin>|<command>)");
  }
  const auto reste = commande.substr(PREFIXE.size());
  const auto barre = reste.find('|');
  if (barre == std::string_view::npos) {
    return erreur("invalid command name (expected plugin:<plugin>|<command>)");
  }
  const auto greffon = reste.substr(0, barre);
  const auto nom = reste.substr(barre + 1);
  if (!nomValide(greffon) || !nomValide(nom)) {
    return erreur("invalid command name (expected plugin:<plugin>|<command>)");
  }
  return std::pair{std::string(greffon), std::string(nom)};
}

Resultat<Message> lireMessage(std::string_view corps) {
  if (corps.empty()) return erreur("empty bridge message");
  if (corps.size() > TAILLE_MAX_MESSAGE) return erreur("bridge message too large");
  Profondeur profondeur;
  // Must come before the parse below, which builds the whole tree.
  if (!nlohmann::json::sax_parse(corps.begin(), corps.end(), &profondeur)) {
    return erreur(profondeur.tropProfond ? "bridge message nests too deeply"
                                         : "bridge message is not valid JSON");
  }
  // The last argument turns exceptions off, so a failure gives a discarded value instead of a
  // throw.
  auto json = nlohmann::json::parse(corps.begin(), corps.end(), nullptr, false);
  if (json.is_discarded()) return erreur("bridge message is not valid JSON");
  if (!json.is_object()) return erreur("bridge message is not a JSON object");

  Message message;
  const auto cmd = json.find("cmd");
  if (cmd == json.end() || !cmd->is_string()) return erreur("bridge message has no command");
  message.commande = cmd->get<std::string>();
  auto cle = lireCle(message.commande);
  if (!cle) return cle.erreur();
  message.greffon = std::move(cle.valeur().first);
  message.nom = std::move(cle.valeur().second);

  // The key is optional here and is only read, not compared with anything. When absent,
  // message.cle keeps its initial value.
  const auto secret = json.find("cle");
  if (secret != json.end()) {
    if (!secret->is_string()) return erreur("bridge message key is not a text");
    message.cle = secret->get<std::string>();
  }
  // Missing and null arguments both leave message.args as it was initialised; an array or a plain
  // value is an error.
  const auto args = json.find("args");
  if (args != json.end() && !args->is_null()) {
    if (!args->is_object())
      return erreur("arguments of " + message.commande + " are not an object");
    message.args = std::move(*args);
  }
  return message;
}

// "__CANAL__:7" gives 7.
Resultat<std::uint32_t> lireCanal(const nlohmann::json& valeur) {
  constexpr std::string_view PREFIXE = "__CANAL__:";
  if (!valeur.is_string()) return erreur("expected a channel");
  const auto& texte = valeur.get_ref<const std::string&>();
  if (texte.compare(0, PREFIXE.size(), PREFIXE) != 0) return erreur("expected a channel");
  std::uint32_t id = 0;
  const char* debut = texte.data() + PREFIXE.size();
  const char* fin = texte.data() + texte.size();
  const auto [ptr, ec] = std::from_chars(debut, fin, id);
  // The digits must fill the rest of the text: "7x" stops before the end, "-1" has no digit to
  // start with, and 4294967296 overflows 32 bits. An empty number and 0 are refused as well.
  if (ec != std::errc() || ptr != fin || debut == fin || id == 0)
    return erreur("expected a channel");
  return id;
}

}  // namespace cadriciel::pont
