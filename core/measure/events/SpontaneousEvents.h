// Spontaneous events of a gap-free trace, by the template fit or by deconvolution, and their
// measures.
#pragma once

#include "core/measure/events/HistogramGaussian.h"
#include "core/measure/events/TDeconvolution.h"
#include "core/measure/events/TEvent.h"
#include "core/measure/events/TEventOptions.h"
#include "core/measure/events/TEventPicker.h"
#include "core/measure/events/TEventTrace.h"
#include "core/measure/events/TTemplateMatch.h"

#include <vector>

// The onsets where the criterion of the template fit has its maxima above options.Criterion
// (of the polarity of options), at least one template length apart; Value the criterion there.
std::vector<TPickedEvent> TemplateOnsets(const TEventTrace& trace, const TTemplateMatch& match,
                                         const TEventOptions& options,
                                         const TTraceProgress& progress = {});

// The onsets where the divided trace, in SDs of the Gaussian fitted to its all-points histogram
// from its mean, has its maxima beyond options.Sigmas, at least four SDs of the low-pass apart;
// Value those SDs. The histogram takes every sample of a trace of up to 2^21 samples, and an even
// spread of 2^21 of a longer one.
std::vector<TPickedEvent> DeconvolutionOnsets(const TEventTrace& trace,
                                              const TDeconvolution& deconvolution,
                                              const TEventOptions& options,
                                              const TTraceProgress& progress = {});
// The Gaussian of the divided trace's noise, as DeconvolutionOnsets finds it.
THistogramGaussian DeconvolutionNoise(const TEventTrace& trace, const TDeconvolution& deconvolution,
                                      const TTraceProgress& progress = {});

// The events of the onsets with their measures (Criterion the onset's value). templateLength: the
// samples of the template, the longest an event's window runs.
std::vector<TTraceEvent> MeasureSpontaneousEvents(const TEventTrace& trace,
                                                  const std::vector<TPickedEvent>& onsets,
                                                  std::int64_t templateLength,
                                                  const TEventOptions& options);
