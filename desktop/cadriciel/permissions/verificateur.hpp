#pragma once

#include <string>
#include <string_view>

#include "noyau/resultat.hpp"
#include "permissions/table.hpp"
#include "pont/acces.hpp"

namespace cadriciel::permissions {

// Checks bridge calls against a resolved table. Only the top frame of the program's own pages
// (origin equal, as text, to `origine_locale`) can be granted anything; a denied key is refused
// whatever allows it. A refusal's text names the command.
class Verificateur final : public pont::ControleAcces {
 public:
  Verificateur(const TableResolue& table, std::string origine_locale);

  pont::Decision verifier(std::string_view commande, const pont::Appelant& appelant) const override;

  // The granted entry, or the refusal.
  Resultat<const Entree*> entree(std::string_view commande, const pont::Appelant& appelant) const;

 private:
  const TableResolue& table_;
  std::string origine_locale_;
};

}  // namespace cadriciel::permissions
