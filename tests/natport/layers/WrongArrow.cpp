// Compiled against the formats folder's include root: the server client is
// above formats, so the compiler must not find its header, whatever the form.
#include <dav/DavUrl.h>
