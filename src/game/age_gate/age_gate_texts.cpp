// The rows of the age gate's text table, one per language, English first.
#include "game/age_gate/age_gate_texts.hpp"

#include <array>

namespace game {
namespace {

// Translator's note: these speak to the parent, not the child; the explanation wraps at 800 pixels.
constexpr std::array<age_gate_texts, 7> ROWS = {{
    {"en", "Confirm", "Privacy policy", "Year", "OK", "Cancel",
     "Before your kids begin playing, we require an adult to configure the appropriate setting. Please select "
     "your birth year to confirm your status as an adult."},
    {"de", "Bestätigen", "Datenschutzerklärung", "Jahr", "OK", "Abbrechen",
     "Bevor Ihre Kinder anfangen zu spielen, benötigen wir einen Erwachsenen, um die entsprechenden "
     "Einstellungen vorzunehmen. Bitte wählen Sie Ihr Geburtsjahr aus, um Ihren Status als Erwachsener zu "
     "bestätigen."},
    {"es", "Confirmar", "Políticas de privacidad", "Año", "OK", "Cancelar",
     "Antes de que sus hijos comiencen a jugar, necesitamos que un adulto configure la configuración "
     "apropiada. Por favor, seleccione su año de nacimiento para confirmar su estatus de adulto."},
    {"fr", "Confirmer", "Politique de confidentialité", "Année", "D'accord", "Annuler",
     "Avant que vos enfants commencent à jouer, nous avons besoin qu'un adulte configure les paramètres "
     "appropriés. Veuillez sélectionner votre année de naissance pour confirmer votre statut d'adulte."},
    {"it", "Conferma", "Informativa privacy", "Anno", "OK", "Annulla",
     "Prima che i tuoi figli inizino a giocare, richiediamo che un adulto configuri l'impostazione "
     "appropriata. Seleziona il tuo anno di nascita per confermare il tuo status di adulto."},
    {"pl", "Potwierdź", "Polityka prywatności", "Rok", "OK", "Anuluj",
     "Zanim Twoje dzieci zaczną grać, wymagamy, aby dorosły skonfigurował odpowiednie ustawienia. Proszę "
     "wybrać rok urodzenia, aby potwierdzić swój status dorosłego."},
    {"pt", "Confirmar", "Política de privacidade", "Ano", "OK", "Cancelar",
     "Antes de seus filhos começarem a jogar, precisamos que um adulto configure a configuração apropriada. "
     "Por favor, selecione seu ano de nascimento para confirmar seu status de adulto."},
}};

}  // namespace

// Codes are compared whole and case-sensitively: "de" finds the German row, while "DE" or "de-AT"
// would match nothing. The returned reference and the views inside it point at the constant table
// and its string literals, so they stay valid for the whole run and the caller frees nothing.
const age_gate_texts& age_gate_texts_for(std::string_view language) {
  // Each row is bound by reference because it may be returned: a per-pass copy would be gone
  // before the caller could read it. If a code stood twice in the table, the earlier row would
  // win.
  for (const auto& row : ROWS)
    if (row.code == language) return row;
  // "XX" ends here, as does an empty code, so callers need no check for a missing row. The
  // fallback goes by position, so a row placed ahead of English would become the text for unknown
  // languages.
  return ROWS[0];
}

}  // namespace game
