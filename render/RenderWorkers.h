// The render workers: a few threads made once for the run, on which the
// views of one redraw draw at the same time. Mesa does its vertex work on
// the thread that calls it, so four views drawn one after another use one
// core for most of a frame; each worker draws with devices of its own (the
// device server's for its slot), and the caller waits until every job is
// done, so the document is only read while they run. Windows, DCs of
// windows and Qt stay with the user-interface thread.
#pragma once

#include <functional>

// Workers in the pool: one per view of a child frame.
inline constexpr int kRenderWorkerCount = 4;
// Threads that gather what the views share before they draw: the render
// workers and as many again. The gather reads and writes memory and nothing
// else, while Mesa's rasteriser threads sit idle until the views draw, so it
// goes over every core, as the skinning of a plain program does.
inline constexpr int kShareWorkerCount = 8;

// Runs job(i) for every i below count, job i on worker slots[i] %
// kRenderWorkerCount (on worker i % kRenderWorkerCount without slots), and
// returns when all have returned. Jobs of one worker run in their order.
// Called on a worker itself, the jobs run there one after another.
void RunRenderJobs(int count, const std::function<void(int)>& job, const int* slots = nullptr);

// Runs job(i) for every i below count, job i on share thread lanes[i] %
// kShareWorkerCount (i % kShareWorkerCount without lanes; the first
// kRenderWorkerCount of them are the render workers, lane i the worker of
// slot i), and returns when all have returned. Jobs of one thread run in
// their order. Called on one of the threads itself, the jobs run there one
// after another.
void RunShareJobs(int count, const std::function<void(int)>& job, const int* lanes = nullptr);

// The worker slot of the calling thread; -1 on any other thread (a share
// thread that is no render worker too).
int GetRenderWorkerSlot();
