#include "collisions/collision_labels.h"

#include <cassert>
#include <cmath>
#include <string>
#include <string_view>

#include "collisions/record_file.h"
#include "tables/collision_tables.h"
#include "text/number_format.h"

namespace zolt::collisions {

namespace {

using namespace zolt::tables;

constexpr double F62_FROM_EV = double(0.1f);         //!< [eV] thresholds shown with two decimals
constexpr double F63_FROM_EV = double(0.01f);        //!< [eV] thresholds shown with three decimals
constexpr double MISSING_WEIGHTS_SUM = double(2.1f); //!< weight sums below it count as missing

// Index after the last non-blank character.
std::size_t TextEnd(const std::string& s)
{
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? 0 : last + 1;
}

// Writes `part` into the 64-character text `s` from index `at`, cutting at the end.
void PutAt(std::string& s, std::size_t at, std::string_view part)
{
  for (std::size_t i = 0; i < part.size() && at + i < s.size(); ++i)
    s[at + i] = part[i];
}

// Writes `part` `gap` blanks after the text of `s`.
void PutAfter(std::string& s, std::size_t gap, std::string_view part)
{
  PutAt(s, TextEnd(s) + gap, part);
}

std::string_view KindWord(const CollisionRecord& c)
{
  switch (c.collisionKind) {
    case KIND_ELASTIC:
      if (species[c.collisionSpecies].speciesMomentumFlag >= 1)
        return "Effective (momentum)";
      return particleMass < ELECTRON_MASS_LIMIT_KG ? "Elastic" : "Isotropic";
    case KIND_ATTACHMENT:
      return "Attachment";
    case KIND_IONIZATION:
      return "Ionization";
    case KIND_EXCITATION:
      return "Excitation";
    case KIND_DEEXCITATION:
      return "De-excitation";
    case KIND_ROTATION:
      return "Rotation";
    case KIND_VIBRATION:
      return "Vibration";
    case KIND_BACKSCATTERING:
      return "Back-scattering";
    case KIND_ENERGY_LOSS:
      return "Energy loss";
    case KIND_BEAM:
      return "Beam";
    default:
      return "";
  }
}

std::string FormatThreshold(double T)
{
  const char* format = T >= F62_FROM_EV ? "F6.2" : T >= F63_FROM_EV ? "F6.3" : "F7.4";
  return text::FormatRealTrimmed(T, format);
}

// The weight ratio in F7.3 without trailing zeros (and without the point when none is left).
std::string FormatWeightRatio(double ratio)
{
  std::string s = text::FormatReal(ratio, "F7.3");
  if (const std::size_t d = s.find('.'); d != std::string::npos) {
    std::size_t cut = d;
    for (std::size_t i = d + 1; i < s.size(); ++i)
      if (s[i] >= '1' && s[i] <= '9')
        cut = i + 1;
    s.replace(cut, std::string::npos, s.size() - cut, ' ');
  }
  return std::string(text::TrimBlanks(s));
}

// The output label: the label without its kind word, followed by the weight ratio.
std::string OutputLabel(const std::string& label, const CollisionRecord& c)
{
  std::size_t l = std::string::npos;
  for (std::string_view word : { "Exc", "De-exc", "Rotation", "Vibration" }) {
    l = label.find(word);
    if (l != std::string::npos)
      break;
  }
  std::string out(LABEL_LENGTH, ' ');
  if (l == std::string::npos) {
    // The kind word lies beyond column 64 (a long species name): keep what the label shows.
    PutAt(out, 0, label);
  } else {
    PutAt(out, 0, std::string_view(label).substr(0, l));
    // The threshold starts with a minus sign or a digit; asterisks stand for one too wide.
    const std::size_t t = label.find_first_of("-0123456789*", l + 5);
    if (t != std::string::npos) {
      const std::size_t v = label.find('V', t);
      const std::size_t end = v == std::string::npos ? TextEnd(label) : v + 1;
      PutAt(out, l, std::string_view(label).substr(t, end - t));
    }
  }
  const double upper = std::fabs(c.upperStatWeight);
  if (upper + c.lowerStatWeight < MISSING_WEIGHTS_SUM)
    PutAfter(out, 3, "{Missing stat wgts}");
  else
    PutAfter(out, 3, "{" + FormatWeightRatio(upper / c.lowerStatWeight) + "}");
  return out;
}

} // namespace

void BuildCollisionLabels(std::int32_t collisionIndex)
{
  assert(collisionIndex >= 1 && collisionIndex <= MAX_PROCESSES);
  CollisionRecord& c = tables::collisions[collisionIndex];
  std::string label(LABEL_LENGTH, ' ');
  label[0] = 'C';
  PutAt(label, 1, text::TrimBlanks(text::IntegerToString(collisionIndex, "(I3)")));
  PutAt(label, 7, species[c.collisionSpecies].speciesName.Padded().substr(0, LABEL_LENGTH - 7));
  PutAfter(label, 4, KindWord(c));

  const int kind = c.collisionKind;
  if (kind == KIND_BEAM)
    c.thresholdEnergy = beamCutoffEnergy;
  if (kind == KIND_ENERGY_LOSS) {
    PutAfter(label, 2, text::FormatRealTrimmed(100 * c.energyLossFraction, "F6.2"));
    PutAfter(label, 1, "%");
  } else if ((kind >= KIND_IONIZATION && kind <= KIND_VIBRATION) || kind == KIND_BEAM) {
    PutAfter(label, 4, FormatThreshold(c.thresholdEnergy));
    PutAfter(label, 1, "eV");
    if (kind == KIND_BEAM)
      c.thresholdEnergy = 0.0;
  }
  c.collisionLabel.Assign(label);

  if (IsLevelTransition(kind))
    c.collisionOutputLabel.Assign(OutputLabel(label, c));
  else
    c.collisionOutputLabel.Blank();
}

} // namespace zolt::collisions
