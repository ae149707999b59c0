/*
 * Checks the two texts BuildCollisionLabels writes for one process: a 64-column label with the
 * process number, species name, kind word and value, and an output label with the value and a
 * weight ratio. Each test clears the shared tables, puts one species in slot 1 and fills one
 * process, calls BuildCollisionLabels with that process number and compares trimmed texts. The
 * table-driven test covers every kind; the others show that the elastic word follows particle mass
 * and momentum flag, that a beam shows its cut-off, and that long names are cut at column 64.
 */
#include "collisions/collision_labels.h"

#include <string>

#include <gtest/gtest.h>

#include "collisions_support.h"
#include "tables/collision_tables.h"

namespace zolt::collisions {
namespace {

using tables::collisions;

// One row per label test: the process fields to set and both expected trimmed texts; an empty
// output_label means the test expects the output label to stay blank.
struct LabelCase
{
  const char* name;
  int process;
  int kind;
  const char* species;
  double threshold;
  double lower_weight;
  double upper_weight;
  double loss_fraction;
  const char* label;
  const char* output_label;
};

// Expected texts written by hand from the column rules: "C" and the number from column 1,
// the species from column 8, four blanks, the kind word, four blanks (two before a loss),
// the value and its unit; weight ratios in F7.3 without trailing zeros.
const LabelCase kCases[] = {
  { "excitation with weight",
    12,
    3,
    "Ar",
    11.55,
    1,
    3,
    0,
    "C12    Ar    Excitation    11.55 eV",
    "C12    Ar    11.55 eV   {3}" },
  { "excitation without weight",
    12,
    3,
    "Ar",
    11.55,
    1,
    1,
    0,
    "C12    Ar    Excitation    11.55 eV",
    "C12    Ar    11.55 eV   {Missing stat wgts}" },
  { "ratio 1.5",
    1,
    6,
    "N2",
    0.29,
    2,
    3,
    0,
    "C1     N2    Vibration    0.29 eV",
    "C1     N2    0.29 eV   {1.5}" },
  { "ratio 0.333",
    2,
    3,
    "He",
    20,
    3,
    1,
    0,
    "C2     He    Excitation    20.00 eV",
    "C2     He    20.00 eV   {0.333}" },
  { "ratio 12.25",
    3,
    5,
    "N2",
    0.0015,
    4,
    49,
    0,
    "C3     N2    Rotation    0.0015 eV",
    "C3     N2    0.0015 eV   {12.25}" },
  { "weights 0.5 and 2",
    4,
    5,
    "N2",
    0.05,
    0.5,
    2,
    0,
    "C4     N2    Rotation    0.050 eV",
    "C4     N2    0.050 eV   {4}" },
  { "negative weight shows its magnitude",
    5,
    3,
    "Ar",
    11.5,
    1,
    -3,
    0,
    "C5     Ar    Excitation    11.50 eV",
    "C5     Ar    11.50 eV   {3}" },
  { "de-excitation",
    6,
    4,
    "Ar*",
    0.005,
    1,
    5,
    0,
    "C6     Ar*    De-excitation    0.0050 eV",
    "C6     Ar*    0.0050 eV   {5}" },
  { "threshold too wide",
    7,
    3,
    "Ar",
    1000,
    1,
    3,
    0,
    "C7     Ar    Excitation    ****** eV",
    "C7     Ar    ****** eV   {3}" },
  { "ionization", 8, 2, "Ar", 15.76, 1, 1, 0, "C8     Ar    Ionization    15.76 eV", "" },
  { "attachment", 9, 1, "O2", 0, 1, 1, 0, "C9     O2    Attachment", "" },
  { "back-scattering", 10, 7, "O2", 0, 1, 1, 0, "C10    O2    Back-scattering", "" },
  { "energy loss", 11, 10, "X", 0, 1, 1, 0.125, "C11    X    Energy loss  12.50 %", "" },
  { "process 1000", 1000, 1, "O2", 0, 1, 1, 0, "C******O2    Attachment", "" },
};

TEST(BuildCollisionLabels, LabelsOfEachKind)
{
  // Worked rows: weights 0.5 and 2 give the ratio 4 with no trailing zeros, equal weights 1 and 1
  // give "Missing stat wgts", and process 1000 overflows its field as "******" so the species
  // starts at once in column 8.
  for (const LabelCase& k : kCases) {
    test::ClearCollisionData();
    tables::speciesCount = 1;
    tables::species[1].speciesName.Assign(k.species);
    // The count is set to the process number so that process k, up to 1000 in the last row, lies
    // within collisionCount.
    tables::collisionCount = k.process;
    auto& c = collisions[k.process];
    c.collisionKind = k.kind;
    c.collisionSpecies = 1;
    c.thresholdEnergy = k.threshold;
    c.lowerStatWeight = k.lower_weight;
    c.upperStatWeight = k.upper_weight;
    c.energyLossFraction = k.loss_fraction;
    BuildCollisionLabels(k.process);
    EXPECT_EQ(c.collisionLabel.Trimmed(), k.label) << k.name;
    EXPECT_EQ(c.collisionOutputLabel.Trimmed(), k.output_label) << k.name;
    // The padded label is always 64 characters, whatever the trimmed text holds; the long-name
    // test relies on that cut.
    EXPECT_EQ(c.collisionLabel.Padded().size(), 64u);
  }
}

TEST(BuildCollisionLabels, ElasticWordFollowsMomentumFlagAndParticle)
{
  test::ClearCollisionData();
  tables::speciesCount = 1;
  tables::species[1].speciesName.Assign("Ar");
  tables::collisionCount = 1;
  collisions[1].collisionKind = tables::KIND_ELASTIC;
  collisions[1].collisionSpecies = 1;

  // ClearCollisionData left the particle an electron, so the word is Elastic; a 40 u particle mass
  // turns it to Isotropic, and the species momentum flag then takes precedence with Effective
  // (momentum).
  BuildCollisionLabels(1);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     Ar    Elastic");
  tables::particleMass = 40 * tables::ATOMIC_MASS_UNIT_KG;
  BuildCollisionLabels(1);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     Ar    Isotropic");
  tables::species[1].speciesMomentumFlag = 1;
  BuildCollisionLabels(1);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     Ar    Effective (momentum)");
  EXPECT_TRUE(collisions[1].collisionOutputLabel.IsBlank());
}

TEST(BuildCollisionLabels, BeamShowsTheCutOffAndClearsItsThreshold)
{
  test::ClearCollisionData();
  tables::speciesCount = 1;
  tables::species[1].speciesName.Assign("e");
  tables::collisionCount = 1;
  collisions[1].collisionKind = tables::KIND_BEAM;
  collisions[1].collisionSpecies = 1;
  collisions[1].thresholdEnergy = 3.0;
  tables::beamCutoffEnergy = 5.0;
  // The label shows beamCutoffEnergy, 5.00, not the 3.0 threshold, and the call sets the beam's
  // threshold to zero.
  BuildCollisionLabels(1);
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     e    Beam    5.00 eV");
  EXPECT_EQ(collisions[1].thresholdEnergy, 0.0);
}

TEST(BuildCollisionLabels, LongSpeciesNamesAreCutAtColumn64)
{
  test::ClearCollisionData();
  tables::speciesCount = 1;
  const std::string name(64, 'N');
  tables::species[1].speciesName.Assign(name);
  tables::collisionCount = 1;
  collisions[1].collisionKind = tables::KIND_EXCITATION;
  collisions[1].collisionSpecies = 1;
  collisions[1].thresholdEnergy = 1.0;
  collisions[1].lowerStatWeight = 1;
  collisions[1].upperStatWeight = 3;
  BuildCollisionLabels(1);
  // "C1" and five blanks take 7 columns, so 64 - 7 = 57 characters of the name fit and the kind
  // word and value are dropped.
  EXPECT_EQ(collisions[1].collisionLabel.Trimmed(), "C1     " + name.substr(0, 57));
  // No room for the kind word: the output label keeps what the label shows.
  EXPECT_EQ(collisions[1].collisionOutputLabel.Trimmed(), "C1     " + name.substr(0, 57));
}

} // namespace
} // namespace zolt::collisions
