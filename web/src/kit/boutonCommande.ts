/** What the command button needs beyond its props. */

/** How long a confirmed command must be held, in milliseconds. */
export const DUREE_MAINTIEN = 650;
