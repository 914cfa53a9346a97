/*
 * Installs the write check on the router, then lets the route groups register their handlers in
 * turn; the check keeps a reference to the context, so the context must outlive the router's use
 * of it.
 */
#include "routes/route_groups.h"

namespace OnlineService {

void AddAllRoutes(Router& router, RouteContext& context) {
    router.SetWriteCheck([&context](const HttpRequest& req) { context.LimitWrites(req); });
    AddTreeRoutes(router, context);
    AddAuthRoutes(router, context);
    AddTransferRoutes(router, context);
    AddConfigRoutes(router, context);
    AddPushRoutes(router, context);
    AddAdminRoutes(router, context);
    AddEventRoutes(router, context);
    AddBoardRoutes(router, context);
    AddAdRoutes(router, context);
    AddStoreRoutes(router, context);
}

} // namespace OnlineService
