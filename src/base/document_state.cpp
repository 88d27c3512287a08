/*
 * Owns the one DocumentState; document() dereferences it, so it needs create_document_state()
 * first and release_document_state() not yet run.
 */
#include "base/document_state.h"

namespace tarnlow {
namespace {
std::unique_ptr<DocumentState> the_document;
}  // namespace

DocumentState& document() { return *the_document; }

void create_document_state() { the_document = std::make_unique<DocumentState>(); }

void release_document_state() { the_document.reset(); }

}  // namespace tarnlow
