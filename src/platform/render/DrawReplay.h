// Turns draw lists into calls on one SDL renderer, on the thread that owns its context (the render
// thread in a window, the caller headless). It holds the driver's textures behind the handles.
#pragma once

#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace zuv {

class DrawList;

class DrawReplay {
public:
    explicit DrawReplay(SDL_Renderer* target);  // not owned
    ~DrawReplay();                              // frees the textures still made
    DrawReplay(const DrawReplay&) = delete;
    DrawReplay& operator=(const DrawReplay&) = delete;

    void Run(DrawList& list);  // queues the list's drawing into the renderer, then empties the list
    // The output's picture so far as ARGB rows `pitch` bytes apart; empty, or why it failed.
    std::string ReadPixels(void* pixels, int pitch);
    void DestroyAll();
    SDL_Renderer* target() const { return renderer; }

private:
    SDL_Texture* Get(unsigned id) const { return id < textures.size() ? textures[id] : nullptr; }
    void Create(unsigned id, SDL_Texture* texture);

    SDL_Renderer* renderer;
    std::vector<SDL_Texture*> textures;  // by handle
};

}  // namespace zuv
