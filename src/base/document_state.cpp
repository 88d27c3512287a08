#include "base/document_state.h"

namespace tarnlow {
namespace {
std::unique_ptr<DocumentState> the_document;
}  // namespace

DocumentState::DocumentState() : content_buffer(std::make_shared<ByteBuffer>()) {}

// NOTE: The background load must have been stopped and joined before this runs;
// stop_background_load() in the shutdown path sees to it.
DocumentState::~DocumentState() = default;

DocumentState& document() { return *the_document; }

void create_document_state() { the_document = std::make_unique<DocumentState>(); }

void release_document_state() { the_document.reset(); }

}  // namespace tarnlow
