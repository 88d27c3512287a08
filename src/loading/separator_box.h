#pragma once

namespace tarnlow {

// The separator box was confirmed (Enter, or it lost the focus): a separator it
// names ("\t" or "Tab" for the tab, any other single character as itself) becomes
// the one the document on view is read with, and its table is rebuilt. The box then
// shows the separator in use; it shows it again for a text that names none, or
// one the document's encoding cannot hold. An empty box is left empty: it keeps
// refusing opens until a separator is typed. While a load, a filter or an export
// runs, a change is refused as an open is.
void apply_separator_box();

}  // namespace tarnlow
