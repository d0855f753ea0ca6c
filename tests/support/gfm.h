// ZEPT.MD as GitHub reads it: parsed by cmark-gfm with GitHub's extensions.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace travlex::test {

struct GfmNodeFree {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

struct GfmDocument {
  std::unique_ptr<cmark_node, GfmNodeFree> root;
  cmark_node* get() const { return root.get(); }
};

inline GfmDocument ParseGfm(std::string_view markdown) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "autolink", "strikethrough", "tagfilter", "tasklist"}) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  GfmDocument doc{std::unique_ptr<cmark_node, GfmNodeFree>(cmark_parser_finish(parser))};
  cmark_parser_free(parser);
  return doc;
}

inline std::string_view TypeOf(cmark_node* n) { return cmark_node_get_type_string(n); }

// Every node under `n` (itself included), in document order.
inline std::vector<cmark_node*> Nodes(cmark_node* n) {
  std::vector<cmark_node*> out;
  cmark_iter* it = cmark_iter_new(n);
  for (cmark_event_type e; (e = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
    if (e == CMARK_EVENT_ENTER) out.push_back(cmark_iter_get_node(it));
  }
  cmark_iter_free(it);
  return out;
}

inline std::vector<cmark_node*> NodesOfType(cmark_node* n, std::string_view type) {
  std::vector<cmark_node*> out;
  for (cmark_node* c : Nodes(n)) {
    if (TypeOf(c) == type) out.push_back(c);
  }
  return out;
}

// The text a reader sees: literals joined, a soft break as a blank and a hard
// line break as a new line.
inline std::string PlainText(cmark_node* n) {
  std::string out;
  for (cmark_node* c : Nodes(n)) {
    const std::string_view type = TypeOf(c);
    if (type == "text" || type == "code") out += cmark_node_get_literal(c);
    if (type == "softbreak") out += ' ';
    if (type == "linebreak") out += '\n';
  }
  return out;
}

inline std::vector<cmark_node*> Children(cmark_node* n) {
  std::vector<cmark_node*> out;
  for (cmark_node* c = cmark_node_first_child(n); c; c = cmark_node_next(c)) out.push_back(c);
  return out;
}

}  // namespace travlex::test
