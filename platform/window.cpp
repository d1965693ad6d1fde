// Window over SDL2 with libepoxy resolving the OpenGL entry points from the current context.
#include "platform/window.h"

#include "app/logger.h"
#include "platform/message_box.h"
#include "platform/native_handle.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <epoxy/gl.h>

Window* Window::instance = nullptr;
WindowSettings currentWindowSettings;

// In epoxy's form, ten times the major version plus the minor: 4.2 gives 42.
static constexpr int kRequiredGlVersion = 42;

// SDL errors after window and context creation are reported on standard output and cleared.
static void reportSdlError(int line) {
    // SDL keeps its last message until it is cleared, even across calls that succeed; without the
    // clearing, the next report would print it again.
    const char* error = SDL_GetError();
    if (error && error[0]) {
        printf("SDL Error: %s\n", error);
        printf(" + line: %i\n", line);
        fflush(stdout);
        SDL_ClearError();
    }
}

bool platform::glLoaderReady() {
    // Tested first because epoxy's queries ask the current context and need one.
    if (!SDL_GL_GetCurrentContext()) return false;
    return epoxy_is_desktop_gl() && epoxy_gl_version() >= kRequiredGlVersion;
}

static void makeWindowAndContext(Window& window) {
    const WindowSettings& s = window.settings;
    // The attributes must be set before the window is created, since SDL chooses the window's
    // pixel format and the later context by them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);

    logger->print("Creating SDL window");
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window.sdlWindow = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                        s.height, flags);
    if (!window.sdlWindow) logger->error("Unable to create a window");
    reportSdlError(135);

    logger->print("Creating GL context");
    window.glContext = SDL_GL_CreateContext(window.sdlWindow);
    reportSdlError(139);

    // Applies to the current context, which SDL_GL_CreateContext has just made current.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    logger->print("VSYNC: %s", s.vsync ? "on" : "off");

    // Catches a failed context creation as well, since no context is current then.
    if (!platform::glLoaderReady()) logger->error("Couldn't init OpenGL functions!");
    logger->print("OpenGL %s, GLSL %s\n%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                  reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)),
                  reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
}

// Sets parent and handle together or neither: showFatalBox() uses the parent only when the handle
// is nonzero.
static void takeMessageBoxOwnership(SDL_Window* sdlWindow) {
    uintptr_t handle = 0;
    if (!platform::queryNativeHandle(sdlWindow, handle)) return;
    platform::messageBoxParent = sdlWindow;
    messageBoxOwner = handle;
}

// The order carries dependencies: Input reads SDL's keyboard array, so SDL starts first; the
// message box needs the window; the texture unit query needs the context.
Window::Window(const WindowSettings& windowSettings) : settings(windowSettings) {
    if (instance) logger->error("Window is a damn ugly singleton.");
    instance = this;
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) logger->error("Can't initialize SDL!");
    input = std::make_unique<Input>();
    makeWindowAndContext(*this);
    if (settings.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    takeMessageBoxOwnership(sdlWindow);
    currentWindowSettings = settings;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    logger->debug("Max texture units: %d", units);
}

Window::~Window() {
    // Cleared before the window goes, so a fatal box shown later opens without a parent instead of
    // using a destroyed window.
    platform::messageBoxParent = nullptr;
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
    // May follow SDL_Quit because Input's destructor frees only its own copy and calls nothing in
    // SDL.
    input.reset();
}

// With vsync on, this can block until the display's next refresh, which paces the caller's loop.
void Window::swap() { SDL_GL_SwapWindow(sdlWindow); }
