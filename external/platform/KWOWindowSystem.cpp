/*
 * Answers questions about X11 windows and paints pixels into them over one private xcb connection.
 * The constructor opens the connection, finds the screen and looks up two atoms that the title
 * lookup uses later; the window calls check ok() before they send a request. Most calls send one
 * request and wait for its reply at once. A request the server refuses gives a null reply, its
 * error is dropped, and the null becomes the method's empty answer. Replies are heap blocks owned
 * by this code, so each value is copied out before the free.
 */
#include "platform/KWOWindowSystem.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The cast goes through uintptr_t because an X id has 32 bits and a pointer may have more. The id
// 0 and the null pointer turn into each other.
xcb_window_t id(void *window)
{
    return static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(window));
}

void *handle(xcb_window_t window)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(window));
}

} // namespace

struct KWOWindowSystem::Private
{
    xcb_connection_t *connection = nullptr;
    // Points into the setup data that the connection owns, so it is valid only until the
    // disconnect.
    xcb_screen_t *screen = nullptr;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;

    // The 1 asks for the atom only if it already exists on the server. An unknown name gives
    // XCB_ATOM_NONE, for which property() returns an empty string without a request.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    // The property's bytes when it is of the given type (or of any type
    // with XCB_ATOM_ANY); at most `limit` bytes are asked for.
    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t limit)
    {
        std::string value;
        if (name == XCB_ATOM_NONE)
            return value;
        // The length is counted in units of four bytes and rounded up: a limit of 10 asks for 3
        // units, which can bring 12 bytes. The caller therefore has to cut the result itself.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, (limit + 3) / 4), nullptr);
        // When the type differs from the one asked for, the server sends the real type and no
        // bytes, so the value stays empty.
        if (reply && reply->format == 8 && reply->type != XCB_ATOM_NONE) {
            const int length = xcb_get_property_value_length(reply);
            value.assign(static_cast<const char *>(xcb_get_property_value(reply)), length > 0 ? length : 0);
        }
        std::free(reply);
        return value;
    }
};

KWOWindowSystem::KWOWindowSystem()
    : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must be released too. The
    // null afterwards makes ok() false and keeps the destructor from releasing it again.
    if (xcb_connection_has_error(d->connection)) {
        xcb_disconnect(d->connection);
        d->connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    // Walks to the screen number that xcb_connect took from the display name. If the list runs out
    // first, the screen stays null and ok() is false.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    d->screen = it.rem ? it.data : nullptr;
    d->netWmName = d->atom("_NET_WM_NAME");
    d->utf8 = d->atom("UTF8_STRING");
}

KWOWindowSystem::~KWOWindowSystem()
{
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool KWOWindowSystem::ok() const
{
    return d->connection && d->screen;
}

std::vector<void *> KWOWindowSystem::topLevelWindows()
{
    std::vector<void *> windows;
    if (!ok())
        return windows;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, d->screen->root),
                                                        nullptr);
    if (tree) {
        // The array lies inside the reply, so the handles are copied before the free.
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            windows.push_back(handle(children[i]));
    }
    std::free(tree);
    return windows;
}

void *KWOWindowSystem::parent(void *window)
{
    if (!ok())
        return nullptr;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, id(window)),
                                                        nullptr);
    void *result = tree && tree->parent != d->screen->root && tree->parent != XCB_WINDOW_NONE ? handle(tree->parent)
                                                                                              : nullptr;
    std::free(tree);
    return result;
}

bool KWOWindowSystem::rect(void *window, int *left, int *top, int *right, int *bottom)
{
    if (!ok() || !window)
        return false;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(d->connection,
                                                                xcb_get_geometry(d->connection, id(window)), nullptr);
    if (!geometry)
        return false;
    // The geometry's own x and y are relative to the parent, so the window's corner (0, 0) is
    // translated to root coordinates instead. Right and bottom lie one past the last pixel: left
    // 100 and width 640 give right 740.
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        d->connection, xcb_translate_coordinates(d->connection, id(window), d->screen->root, 0, 0), nullptr);
    const bool found = origin != nullptr;
    if (found) {
        *left = origin->dst_x;
        *top = origin->dst_y;
        *right = origin->dst_x + geometry->width;
        *bottom = origin->dst_y + geometry->height;
    }
    std::free(origin);
    std::free(geometry);
    return found;
}

bool KWOWindowSystem::isVisible(void *window)
{
    if (!ok())
        return false;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        d->connection, xcb_get_window_attributes(d->connection, id(window)), nullptr);
    const bool visible = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return visible;
}

int KWOWindowSystem::text(void *window, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Terminated before the connection check, so the caller gets an empty string even without a
    // server.
    buffer[0] = '\0';
    if (!ok())
        return 0;
    const uint32_t limit = static_cast<uint32_t>(size);
    std::string title = d->property(id(window), d->netWmName, d->utf8, limit);
    if (title.empty())
        title = d->property(id(window), XCB_ATOM_WM_NAME, XCB_ATOM_ANY, limit);
    // One byte is kept for the terminator: with size 8, a title of 12 bytes is cut to 7.
    const size_t length = std::min(title.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, title.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

bool KWOWindowSystem::draw(void *window, const uint32_t *pixels, uint32_t width, uint32_t height)
{
    if (!ok() || !pixels || width == 0 || height == 0)
        return false;
    const xcb_window_t target = id(window);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, target),
                                                                nullptr);
    if (!geometry)
        return false;
    const uint32_t w = geometry->width;
    const uint32_t h = geometry->height;
    const uint8_t depth = geometry->depth;
    std::free(geometry);
    // The pixels are sent as four bytes each, so other depths are turned down.
    if (w == 0 || h == 0 || (depth != 24 && depth != 32))
        return false;

    // Nearest pixel; at the window's own size a copy.
    std::vector<uint32_t> scaled(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        // Picks the source row in proportion: for 100 source rows in a window 50 high, row 10
        // reads source row 20. Columns work the same way.
        const uint32_t *source = pixels + static_cast<size_t>(y * height / h) * width;
        uint32_t *row = scaled.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x)
            row[x] = source[x * width / w];
    }

    const xcb_gcontext_t gc = xcb_generate_id(d->connection);
    // The checked form lets the error be fetched here instead of arriving in the event queue. On
    // failure no context exists, so there is none to free.
    xcb_void_cookie_t made = xcb_create_gc_checked(d->connection, gc, target, 0, nullptr);
    if (xcb_generic_error_t *error = xcb_request_check(d->connection, made)) {
        std::free(error);
        return false;
    }
    // Strips that fit into one request.
    const uint64_t maxBytes = static_cast<uint64_t>(xcb_get_maximum_request_length(d->connection)) * 4 - 64;
    // With maxBytes at 262076 and a width of 1000, a row takes 4000 bytes and a strip holds 65
    // rows. The minimum of 1 keeps the loop below moving forward when a single row is larger than
    // maxBytes.
    const uint32_t rowsPerStrip = std::max<uint32_t>(1, static_cast<uint32_t>(maxBytes / (w * 4ull)));
    bool drawn = true;
    for (uint32_t top = 0; top < h && drawn; top += rowsPerStrip) {
        // The last strip takes what is left: a height of 150 goes out as 65, 65 and 20 rows.
        const uint32_t rows = std::min(rowsPerStrip, h - top);
        xcb_void_cookie_t put = xcb_put_image_checked(
            d->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, static_cast<uint16_t>(w), static_cast<uint16_t>(rows),
            0, static_cast<int16_t>(top), 0, depth, w * rows * 4,
            reinterpret_cast<const uint8_t *>(scaled.data() + static_cast<size_t>(top) * w));
        if (xcb_generic_error_t *error = xcb_request_check(d->connection, put)) {
            std::free(error);
            drawn = false;
        }
    }
    // Reached after a failed strip as well, so the context is released either way. The request is
    // only queued until the flush sends it.
    xcb_free_gc(d->connection, gc);
    xcb_flush(d->connection);
    return drawn;
}
