// What the clingo printer keeps from statement to statement: one translation object, whose parts
// are written in printer.cpp (the statement level and the program), rules.cpp (formula rules),
// shows.cpp (visibility, directive lines and raw blocks) and terms.cpp (clingo texts). Memory is
// proportional to the output: rule texts with the interned variables they hold, the declarations,
// the signatures seen and the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clingo/clingo.h"
#include "clingo/rewrite.h"
#include "clingo/rules.h"
#include "parser/records.h"
#include "parser/walk.h"
#include "session/session.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace clingo {

// A map from names to numbers that is looked up by string_view: a key is copied only when new.
struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using name_map = std::unordered_map<std::string, T, name_hash, std::equal_to<>>;

// The number of key in map, entered as next when new.
template <class T>
std::pair<T, bool> find_or_enter(name_map<T>& map, std::string_view key, T next) {
    auto it = map.find(key);
    if (it != map.end()) return {it->second, false};
    map.emplace(std::string(key), next);
    return {next, true};
}

// One printed line. A rule gets the domain atoms of its variables when the program is printed.
// An optimisation's element is printed as a rule is, its domain atoms closing its condition.
enum class item_kind : std::uint8_t { line, rule_with_body, rule_without_body, element_with_condition, element_without_condition };

struct item {
    std::string_view text;  // in the program's texts
    std::uint32_t vars_offset;  // into item_vars
    std::uint32_t vars_size;
    item_kind kind;
};

// The texts of the program's items, written once into chunks of a fixed size that never move, so
// that the program costs its size while it grows (a text longer than a quarter of a chunk gets one
// of its own).
class text_chunks {
  public:
    std::string_view add(std::string_view text);

  private:
    static constexpr std::size_t chunk_size = std::size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;  // the free room of the last chunk of chunk_size
    std::size_t room_ = 0;
};

// Where a statement's text stands in the input: a view of the text goes with the span of the same
// bytes. A directive line's text starts at its statement; a raw block's after "#BEGIN_ASP".
struct text_place {
    const char* base;  // the text's first byte
    std::size_t at;    // its offset in the input
    int line;          // the statement's line, for when the input is not kept

    span of(std::string_view part) const {
        std::size_t b = at + static_cast<std::size_t>(part.data() - base);
        return span{b, b + part.size()};
    }
};

// True when a clingo text holds the name `not` as a predicate or function name (terms.cpp).
bool names_not(std::string_view text);

class translation {
  public:
    translation(session& s, output& sink, bool keep_program);

    void read_statement(const statement& s);
    void end_of_input();
    bool disjunctive() const { return disjunctive_rules_ > 0; }
    void set_line_map(line_map* map) { line_map_ = map; }

  private:
    // The statement level (printer.cpp).
    std::uint32_t intern_variable(std::string_view name);
    bool declared(std::uint32_t var) const;
    // What clingo cannot take, at where in the current statement: once per text and statement, at
    // the first place. The text is a constant. period_at: where a period left out would have made
    // the refused statement two, said in a note with its fix.
    struct note;
    note& error(span where, std::string_view text, std::size_t period_at = std::string_view::npos);
    position place(span where, int line);
    void add_line(std::string_view text);
    void add_item(std::string_view text, item_kind kind, std::uint32_t vars_offset, std::uint32_t vars_size);
    // A rule's text without its period; vars: its variables, whose domain atoms come last in its body.
    void add_rule(std::string_view text, bool has_body, const std::vector<std::uint32_t>& vars);
    // An item whose variables get their domain atoms when the program is printed.
    void add_item_with_vars(std::string_view text, item_kind kind, const std::vector<std::uint32_t>& vars);
    // An optimisation's element, "#minimize { W@P,T : L1, ..., Lm" without its domain atoms and end.
    void add_element(std::string_view text, bool has_condition, const std::vector<std::uint32_t>& vars);
    // Declarations: `s(V)` for each of vars when a rule holds any of them.
    void add_declaration(std::string atom, const std::vector<std::uint32_t>& vars);
    void sort_declaration_text(const sort_declaration& d);
    void object_declaration_text(const object_declaration& d);
    void constant_declaration_text(const constant_declaration& d);
    void variable_declaration_text(const variable_declaration& d);
    void text_statement(const statement& s);
    void give_messages();
    void missing_period_note(std::size_t at);
    void print_item(const item& it, std::vector<std::uint32_t>& numbers);

    // Visibility (shows.cpp).
    std::size_t signature_of(std::string_view name, int arity);
    // Without a program there is no show block: signatures are not kept.
    void note_signature(std::string_view name, int arity) {
        if (keep_program_) signature_of(name, arity);
    }
    void note_atom_signature(std::string_view atom_text);  // "p(a,b)" -> p/2
    // A declared constant f of n arguments: its value predicate f/(n+1), and h/1 with -a.
    void note_constant(std::string_view name, int arity);
    void set_visibility(std::string_view name, int arity, bool shown, span at = {}, int line = 0);
    // One more line of the program, from the model's text at where (none when where is empty).
    void map_line_to(span where, int line);
    void read_directive(const text_place& at, std::string_view d);
    void read_directive_line(const text_place& at, std::string_view text);
    void read_raw_block(const text_place& at, std::string_view text);
    void print_show_block();

    // Terms (terms.cpp), spelt in clingo syntax from their records at the end of out: |E| for an
    // absolute value, a backslash for mod, a unary minus as the product with -1.
    void spell(std::string& out, const arithmetic_expression* e);
    void spell_part_free(std::string& out, const term* t);
    // The value atom of a declared constant's atom a with the value v (h(eql(...)) with -a).
    void value_atom_text(std::string& out, const atom* a, const arithmetic_expression* v);
    // Whether left = right becomes a value atom: left is an atom of a declared function.
    bool is_value_atom(const arithmetic_expression* left) const;
    static void spell(std::string& out, const number_range* r);
    static void spell(std::string& out, const object_value* v);

    // Formula rules (rules.cpp).
    void translate_rule(const statement& s);
    bool is_small_body(const formula* f);
    bool cannot_be_refused(const formula_rule& r);
    void translate_optimization(const statement& s);
    void start_rule();
    void local_table();
    void body_text(std::string& t, const rewrite::output_rule& o, const rewrite::result& out) const;
    void rule_text(std::string& t, const rewrite::output_rule& o, const rewrite::result& out, const statement& s);
    void note_disjunction(const rewrite::output_rule& o, const statement& s);
    void add_definition(std::string_view text, const rewrite::output_rule& o);
    bool printed_before(const std::string& text, std::size_t rules);
    void start_printed();
    void check_not_name(std::string_view text, const arithmetic_expression* left, const arithmetic_expression* right,
                        span whole);
    std::string_view text_of(const leaf& l) const;
    std::uint32_t intern_leaf(leaf& l);
    leaf comparison_leaf(std::string& out, const arithmetic_expression* left, comparison op,
                         const arithmetic_expression* right, span where);
    leaf equation_leaf(std::string& out, const arithmetic_expression* left, const arithmetic_expression* right,
                       bool value_atom, span where);
    leaf simple_leaf(std::string& out, const atomic_formula* f, bool& negated);
    void element_text(const atomic_formula* f, bool negated, bool& is_atom);
    leaf aggregate_leaf(const aggregate* a);
    std::uint32_t add_node(rewrite::node_kind kind, std::uint32_t a, std::uint32_t b = rewrite::none);
    std::uint32_t leaf_node(const atomic_formula* f);
    std::uint32_t build_tree(const formula* root);
    struct tree_builder;
    void build_part(const formula* part, tree_builder& builder);
    void append_literal(std::string& out, const rewrite::literal& l, const std::vector<rewrite::aux_atom>& auxes) const;
    bool aggregate_head(const rewrite::output_rule& o) const;

    session& s_;
    output& sink_;
    bool keep_program_;  // false: the messages alone are wanted

    // Where the items came from, by item, when a line map is asked for.
    struct item_origin {
        span where;       // the statement's, or a raw block's text
        int line;         // the statement's
        bool raw;
        int constraint;   // into line_map_->constraints, or -1
        int statement;    // into line_map_->statements, or -1
    };
    // The statement whose text was last kept, by where it starts.
    std::size_t statement_text_at_ = static_cast<std::size_t>(-1);
    int statement_text();
    line_map* line_map_ = nullptr;
    std::vector<item_origin> origins_;
    // The constraint the lines being added belong to (-1 none); a rule's is its statement's own,
    // made when its first constraint line comes.
    int item_constraint_ = -1;
    std::size_t constraint_statement_at_ = 0;  // where the statement of rule_constraint_ starts
    int add_constraint(span where, int line, std::string text);
    int rule_constraint_ = -1;
    // Set by a raw block for its one item: where its text starts in the input.
    std::optional<std::size_t> raw_text_at_;
    void map_lines(const item& it, const item_origin& o);

    // The program: its items in order with their texts, and the variables of its rules.
    text_chunks texts_;
    std::deque<item> items_;
    std::deque<std::uint32_t> item_vars_;

    name_map<std::uint32_t> variable_ids_;
    std::vector<std::string> variable_names_;            // by variable id
    std::vector<std::vector<std::uint32_t>> domain_of_;  // variable id -> declaration numbers
    std::vector<std::string> declaration_atoms_;         // by declaration number, in file order

    // The statement being read, and its errors so far (indices into notes_).
    const statement* current_ = nullptr;
    std::vector<std::size_t> statement_errors_;

    // Messages given at the end: the errors, and the warnings that need every declaration (for a
    // variable, checked against them then).
    enum class note_kind : std::uint8_t { error, aggregate_global, raw_variable };
    struct note {
        span where;
        int line;  // the statement's
        note_kind kind;
        std::uint32_t var;      // a warning's variable
        std::string_view text;  // an error's text
        // A choice element's name undeclared where it stands (arity -1: none): if a declaration
        // follows, the error says so.
        std::string lone_name = {};
        int lone_arity = -1;
        std::size_t period_at = std::string_view::npos;
        // A note that says what to write instead, with the edit that writes it (none when empty).
        std::string hint = {};
        span fix_at = {};
        std::string fix_text = {};
    };
    std::vector<note> notes_;
    std::size_t errors_ = 0;

    // The disjunctive rules, and the line of the first: the warning is about the whole program.
    std::size_t disjunctive_rules_ = 0;
    int first_disjunctive_line_ = 0;

    // Visibility: the signatures in first-seen order, with what the directives said of them.
    struct signature {
        std::string name;
        int arity;
        signed char shown;  // -1: no directive named it
        span set_at;        // the directive that named it last, when the program's lines are mapped
        int set_line;
        span first_at;      // the statement that named it first (empty: the translator's own)
        int first_line;
    };
    std::vector<signature> signatures_;
    name_map<std::size_t> signature_index_;
    std::string signature_key_;  // scratch
    bool default_shown_ = true;
    struct conditional_show {
        std::string text;
        span at;  // the directive
        int line;
    };
    std::vector<conditional_show> conditional_shows_;
    // Where the lines of the translator's own stand in the model, when the program's lines are
    // mapped: `boolean(true;false).` at the first declaration that names boolean, `#show.` at the
    // first declaration; each at the first statement when there is none.
    struct place_in_model {
        span at;
        int line = 0;
        bool set() const { return at.end > at.begin; }
    };
    place_in_model first_boolean_, first_declaration_, first_statement_;
    void note_boolean_named() {
        if (!first_boolean_.set()) first_boolean_ = {current_->where, current_->line};
    }

    // The walk that spell makes, and its visitor (terms.cpp).
    struct speller;
    walk::walker<> spell_walk_;
    // The variables of the terms spelt since the leaf being built began, in written order (repeats
    // allowed): the leaf's variables.
    std::vector<std::uint32_t> spelt_vars_;

    // The rule being translated: its characters (the leaves' texts), its leaves (identical leaves
    // share one id) with their variables, and its tree. Kept from rule to rule for their room.
    std::string rule_chars_;
    std::string element_chars_;  // an aggregate's element, spelt before it is written into the rule
    std::vector<leaf> leaves_;
    std::vector<std::uint32_t> rule_vars_;
    leaf_index leaf_ids_;
    std::vector<rewrite::node> nodes_;
    // What the rewriting reads of the leaves, and the condition variables of the aggregates by
    // their local numbers with the end of each leaf's share of them (local_table).
    rewrite::leaf_table table_;
    std::vector<std::uint32_t> condition_locals_;
    std::vector<std::size_t> condition_ends_;
    // translate_rule's own: the rule's variables, those met inside counted aggregates and where,
    // what was seen of each, the choice heads, the variables counted over, a rule's text, the
    // variables a definition carries, and the texts printed of a split rule.
    std::vector<std::uint32_t> rule_globals_;
    std::vector<std::uint32_t> inside_;
    std::vector<span> inside_at_;
    std::vector<char> seen_;
    std::vector<char> choice_head_;
    std::vector<char> counted_over_;
    std::string rule_scratch_;
    std::vector<std::uint32_t> carried_;
    using name_set = std::unordered_set<std::string, name_hash, std::equal_to<>>;
    name_set printed_;
    std::vector<const formula*> plain_todo_;  // cannot_be_refused's
    // Auxiliary atoms are numbered across the whole run.
    rewrite::context aux_numbers_;
    rewrite::workspace rewrite_room_;
    // The variables of the rule by their local number, and the local number (plus one) of a variable.
    std::vector<std::uint32_t> global_of_;
    std::vector<std::uint32_t> local_of_;
    // The walk of build_tree, its visitor (rules.cpp), and the nodes built for the operands so far.
    walk::walker<> tree_walk_;
    std::vector<std::uint32_t> tree_results_;
    std::vector<const formula*> conjunction_chain_;  // build_tree's
    // The aggregates written in the rule (identical ones counted apart), and where the last stands.
    std::size_t rule_aggregates_ = 0;
    span rule_aggregate_at_;
};

}  // namespace clingo
