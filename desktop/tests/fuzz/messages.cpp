// Fuzz target: bridge request bodies, through the whole dispatch with every built-in
// command granted (empty, null, huge and wrongly typed payloads must only give errors).
#include <cstdint>
#include <string>

#include "application_factice.hpp"
#include "pont/message.hpp"
#include "pont/pont.hpp"

namespace {

using namespace cadriciel::pont;

class ToutAdmettre final : public ControleAcces {
 public:
  Decision verifier(std::string_view, const Appelant& appelant) const override {
    return appelant.trameSuperieure ? Decision::autoriser() : Decision::refuser("not top frame");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* octets, size_t taille) {
  static essais::ApplicationFactice application;
  static Pont pont(std::make_shared<ToutAdmettre>());
  static std::size_t recus = 0;
  static Vue vue = [] {
    Vue v;
    v.id = 1;
    v.fenetre = "main";
    v.cle = "k";
    v.transport = [](std::uint32_t, std::uint64_t, std::string message) {
      recus += message.size() > 0;
      if (!nlohmann::json::accept(message)) __builtin_trap();
    };
    return v;
  }();

  const std::string_view corps(reinterpret_cast<const char*>(octets), taille);
  (void)lireMessage(corps);

  bool repondu = false;
  pont.traiter(application, vue, "tarvane://localhost", corps,
               Reponse([&repondu](bool, std::string) { repondu = true; }));
  if (!repondu) __builtin_trap();  // every call answers, at once for the built-in commands
  (void)pont.emettre("commande-rapide", "monter");
  if (pont.nombreEcouteurs() > 1000) pont.oublierPage(vue.id);
  return 0;
}
