/*
 * Declares every table of the program as data and applies the declarations. BuildDeclarations
 * lists each table's component name, file name, field lines and tag lines, using small helpers,
 * and ProgramTableDeclarations builds that list once. FindTableDeclaration and FieldSpecsOf let
 * tools look a declaration up by file name, and DeclareTable copies one onto a TTzDbf.
 * ProgramTables declares its thirteen tables in its constructor, pairing each with the list entry
 * at the same position; OpenAll and CloseAll switch them all on and off.
 */
#include "match/program_tables.h"

#include "support/file_names.h"
#include "support/text.h"

namespace sv {
namespace {

// Each name becomes a one-character logical field line: "angel" gives "angel, L, 1, 0".
std::vector<std::string> Logicals(std::initializer_list<const char*> names) {
  std::vector<std::string> lines;
  for (const char* n : names) lines.push_back(std::string(n) + ", L, 1, 0");
  return lines;
}

// Concatenates the parts in the order given; that order is the field order, so a field's number
// depends on every field before it.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A tag without FOR condition, ascending, admitting equal keys.
std::vector<std::string> Tags(std::initializer_list<std::pair<const char*, const char*>> tags) {
  // Each tag gives two lines, the tag line and an empty second line: {"MNCOMP", "t_company"} gives
  // "MNCOMP,F,F,t_company" and "".
  std::vector<std::string> lines;
  for (const auto& [name, key] : tags) {
    lines.push_back(std::string(name) + ",F,F," + key);
    lines.emplace_back();
  }
  return lines;
}

// Fields 1 to 17 of the result table; the match table has exactly these.
const std::vector<std::string> kResultFields = {
    "t_company, C, 12, 0", "t_color, C, 8, 0",    "r_company, C, 12, 0", "r_color, C, 8, 0",
    "r_match, N, 3, 0",    "r_name, C, 20, 0",    "r_inbox, L, 1, 0",    "r_type, C, 12, 0",
    "r_location, C, 20, 0", "s_tcolor, N, 10, 0", "r_tcolor, N, 10, 0",  "a_tcolor, N, 10, 0",
    "keeper, L, 1, 0",     "r_red, N, 3, 0",      "r_green, N, 3, 0",    "r_blue, N, 3, 0",
    "stops, C, 60, 0"};

const std::vector<std::string> kStashFields = {"m_company, C, 12, 0", "m_type, C, 12, 0",
                                               "m_name, C, 20, 0",    "m_color, C, 8, 0",
                                               "m_onhand, N, 4, 0",   "m_location, C, 20, 0"};

std::vector<TableDeclaration> BuildDeclarations() {
  std::vector<TableDeclaration> d;
  // The entries must stay in the order of ProgramTables::all_, because its constructor pairs
  // all_[i] with declarations[i]. Keys join field texts at full width, so t_company + t_color is a
  // 20-character key built from the 12- and 8-wide fields.
  d.push_back({"manthread", "mnthread.svx",
               {"t_company, C, 12, 0", "t_type, C, 12, 0", "t_name, C, 20, 0", "t_color, C, 8, 0",
                "t_red, N, 3, 0", "t_green, N, 3, 0", "t_blue, N, 3, 0"},
               Tags({{"MNCOMP", "t_company"},
                     {"MNCOCOL", "t_company + t_color"},
                     {"MNRED", "str(t_red)"},
                     {"MNCOLOR", "t_color"},
                     {"MNNAME", "t_name"},
                     {"MNALL", "t_company + t_type + t_color"}}),
               ciAlways});
  // results holds the 17 shared fields, with colorchip added as field 18; its key writes the match
  // value 3 wide, so within one source "  7" sorts before " 12", and colour numbers break ties.
  d.push_back({"results", "results.svx", Join({kResultFields, {"colorchip, C, 6, 0"}}),
               Tags({{"RESPERC", "t_company + t_color + str(r_match,3) + r_color"}}), ciAlways});
  d.push_back({"ownspool", "ownspool.svx", kStashFields,
               Tags({{"MCO", "m_company + m_color"},
                     {"MTY", "m_type"},
                     {"MCOLOR", "m_color"},
                     {"MLOC", "m_location"},
                     {"MALL", "m_company + m_color"},
                     {"MCOTY", "m_company + m_type"},
                     {"MCOALL", "m_company + m_type + m_color"}}),
               ciAlways});
  // params has no tags. Its field order is the settings fields, one logical per name in the first
  // list, show_qty, then the second list; readers look perc_limit up by name.
  d.push_back(
      {"params", "params.svx",
       Join({{"perc_limit, N, 3, 0", "fullpage, C, 65, 0", "bias, N, 1, 0", "r_bias, N, 3, 0",
              "g_bias, N, 3, 0", "b_bias, N, 3, 0", "p_color1, N, 10, 0", "p_color2, N, 10, 0",
              "ghf_color, N, 10, 0", "gf_color, N, 10, 0", "gb_color, N, 10, 0",
              "clear_flag, L, 1, 0", "clearkeep, N, 1, 0", "stashonly, L, 1, 0"},
             Logicals({"anc_floss", "angel",     "arcall",    "arcmetal",  "arcpoly",
                       "arcrayon",  "brildor",   "brilac",    "brilco",    "brilmf",
                       "brilny",    "brilpb",    "brother",   "ccall",     "ccrayon",
                       "ccpoly",    "ccalcazar", "ccsylko",   "dmcall",    "dmcfloss",
                       "dmcme",     "dmcrayon",  "echidna",   "fufuall",   "fufurayon",
                       "fufupoly",  "gunold",    "isafil",    "isacord",   "isalon",
                       "janome",    "jpcoats",   "kingusall", "kingusmet", "kingus1k",
                       "kingus5k",  "madall",    "madrayon",  "madpneon",  "maraall",
                       "marametal", "marapoly",  "mararayon", "metall",    "metemb",
                       "mettsilk",  "mettpoly",  "pantone",   "raall",     "radiant",
                       "rapoly",    "rarayon",   "rapos",     "royal",     "sulky",
                       "wonderfil", "wondpoly",  "wondrayon"}),
             {"show_qty, N, 1, 0"},
             Logicals({"ultima",    "specrayon", "pearayon",  "gutsewing", "gutrayon",
                       "valdani",   "amefird",   "aurall",    "aulana",    "aumako",
                       "aupoly",    "aurayon",   "megasheen", "salus",     "florall",
                       "florrayon", "florpoly",  "threadart", "admelody",  "colorful",
                       "tdelight",  "embroidex", "polyx",     "sulkypoly", "sulkyall",
                       "sulkycot",  "hworth",    "auroyal",   "alcjazz",   "madburm",
                       "princess",  "swist",     "tristall",  "tristply",  "tristray",
                       "vyapar",    "fatkat",    "abc",       "royalpoly", "hiloall",
                       "hilorayon", "hilopoly",  "kolors",    "outback",   "madaero",
                       "madfrost",  "dznsbysick", "ostra"})}),
       {},
       ciNotFound});
  // matches has exactly the 17 result fields; str(9999-r_match,4) turns a higher match into a
  // lower key, so match 95 gives "9904" and sorts before match 80, which gives "9919".
  d.push_back({"matches", "matches.svx", kResultFields,
               Tags({{"MATPERC",
                      "t_company + t_color + r_company + r_color + str(9999-r_match,4)"}}),
               ciAlways});
  d.push_back({"inthread", "inthread.svx",
               {"t_company, C, 12, 0", "t_type, C, 12, 0", "t_name, C, 20, 0", "t_color, C, 8, 0",
                "t_red, N, 3, 0", "t_green, N, 3, 0", "t_blue, N, 3, 0", "instash, L, 1, 0",
                "add_qty, L, 1, 0"},
               Tags({{"INCOL", "t_color"}, {"INCOMP", "t_company + t_color"}}), ciAlways});
  d.push_back({"picklist", "picklist.svx",
               {"t_company, C, 12, 0", "t_color, C, 8, 0", "r_company, C, 12, 0",
                "r_color, C, 8, 0", "r_match, N, 3, 0", "r_name, C, 20, 0", "r_inbox, L, 1, 0",
                "r_type, C, 12, 0", "r_location, C, 20, 0", "s_tcolor, N, 10, 0",
                "r_tcolor, N, 10, 0", "keeper, L, 1, 0", "refno, N, 6, 0", "r_stopno, N, 2, 0",
                "r_red, N, 3, 0", "r_green, N, 3, 0", "r_blue, N, 3, 0", "stops, C, 60, 0"},
               Tags({{"PLCOLOR", "r_color"}, {"PLSTOP", "r_stopno"}}), ciAlways});

  // The tables of the chart and export tools.
  d.push_back({"savehdr", "savehdr.dbf",
               {"refno, N, 6, 0", "chartname, C, 30, 0", "s_company, C, 12, 0",
                "r_company, C, 12, 0", "saved, D, 8, 0", "notes, C, 60, 0"},
               Tags({{"SHREF", "str(refno,6)"}}), ciAlways});
  // The key str(refno,6) + t_color keeps the lines of one refno together, ordered by t_color.
  d.push_back({"savedet", "savedet.dbf",
               {"refno, N, 6, 0", "t_company, C, 12, 0", "t_color, C, 8, 0",
                "r_company, C, 12, 0", "r_color, C, 8, 0", "r_match, N, 3, 0",
                "r_name, C, 20, 0", "r_tcolor, N, 10, 0"},
               Tags({{"SDREF", "str(refno,6) + t_color"}}), ciAlways});
  d.push_back({"export", "export.dbf",
               {"stopno, N, 3, 0", "r_company, C, 12, 0", "r_color, C, 8, 0", "r_name, C, 20, 0",
                "r_red, N, 3, 0", "r_green, N, 3, 0", "r_blue, N, 3, 0"},
               Tags({{"EXSTOP", "str(stopno,3)"}}), ciAlways});
  d.push_back({"batchdata", "batchdata.dbf",
               {"batchno, N, 4, 0", "s_company, C, 12, 0", "s_color, C, 8, 0", "s_red, N, 3, 0",
                "s_green, N, 3, 0", "s_blue, N, 3, 0"},
               Tags({{"BDNO", "str(batchno,4)"}}), ciAlways});
  d.push_back({"shoplist", "shoplist.dbf",
               {"m_company, C, 12, 0", "m_type, C, 12, 0", "m_name, C, 20, 0", "m_color, C, 8, 0",
                "qty, N, 4, 0", "ordered, L, 1, 0"},
               Tags({{"SLCOCOL", "m_company + m_color"}}), ciAlways});
  d.push_back({"missing", "missing.dbf", kStashFields,
               Tags({{"MICOCOL", "m_company + m_color"}}), ciAlways});
  return d;
}

}  // namespace

const std::vector<TableDeclaration>& ProgramTableDeclarations() {
  // A function-local static, built on the first call; C++ runs that initialization once even when
  // several threads call at the same time.
  static const std::vector<TableDeclaration> declarations = BuildDeclarations();
  return declarations;
}

const TableDeclaration* FindTableDeclaration(const std::string& file_name) {
  // Only the base name counts and letters compare in upper case, so "/data/MnThread.SVX" finds the
  // manthread entry; the first declaration with that name wins.
  const std::string base = UpperText(FileNameOf(file_name));
  for (const TableDeclaration& d : ProgramTableDeclarations()) {
    if (UpperText(d.file_name) == base) return &d;
  }
  return nullptr;
}

std::vector<DbfFieldSpec> FieldSpecsOf(const std::string& file_name) {
  std::vector<DbfFieldSpec> field_defs;
  if (const TableDeclaration* d = FindTableDeclaration(file_name)) {
    for (const std::string& line : d->fields) {
      DbfFieldSpec field_def;
      // Lines that SplitFieldLine rejects are left out, and an undeclared file gives an empty
      // list.
      if (SplitFieldLine(line, field_def)) field_defs.push_back(field_def);
    }
  }
  return field_defs;
}

void DeclareTable(TTzDbf& table, const TableDeclaration& d) {
  table.TableLanguage = tlOem;
  table.HideDeletedRecs = true;
  table.AutoFixRecCount = true;
  table.CreateIndex = d.create_index;
  table.DbfFields = d.fields;
  table.SetIndexList(d.index_list);
  table.SetExclusive(true);
  table.SetDbfFileName(d.file_name);
}

ProgramTables::ProgramTables()
    : all_{&manthread, &results,  &ownspool, &params,    &matches,  &inthread, &picklist,
           &savehdr,   &savedet,  &export_,  &batchdata, &shoplist, &missing} {
  const auto& declarations = ProgramTableDeclarations();
  for (size_t i = 0; i < all_.size(); ++i) {
    // Each table is in loading state while its settings are applied and it is marked active; the
    // first OpenAll call ends that state through Loaded.
    all_[i]->SetLoading();
    DeclareTable(*all_[i], declarations[i]);
    all_[i]->SetActive(true);
  }
}

void ProgramTables::OpenAll() {
  for (TTzDbf* t : all_) {
    // The first call ends the window's loading; after CloseAll each table is
    // opened again in the same order.
    if (t->IsLoaded()) {
      t->SetActive(true);
    } else {
      t->Loaded();
    }
  }
}

void ProgramTables::CloseAll() {
  // Each table is deactivated but stays declared and loaded, so OpenAll can open it again through
  // SetActive(true).
  for (TTzDbf* t : all_) t->SetActive(false);
}

}  // namespace sv
